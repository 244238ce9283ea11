// Icon and label of a forecast's weather code.
import { t } from '../../i18n/lang';

interface Look {
  icon: string;
  label: string;
}

const TABLE: [number[], string, string, string][] = [
  [[2], '⛅', '부분적으로 흐림', 'Partly cloudy'],
  [[3], '☁️', '흐림', 'Overcast'],
  [[45, 48], '🌫️', '안개', 'Fog'],
  [[51, 53, 55], '🌦️', '이슬비', 'Drizzle'],
  [[56, 57], '🌧️', '어는 이슬비', 'Freezing drizzle'],
  [[61, 63, 65], '🌧️', '비', 'Rain'],
  [[66, 67], '🌧️', '어는 비', 'Freezing rain'],
  [[71, 73, 75, 77], '❄️', '눈', 'Snow'],
  [[80, 81, 82], '🌦️', '소나기', 'Rain showers'],
  [[85, 86], '🌨️', '소낙눈', 'Snow showers'],
  [[95], '⛈️', '뇌우', 'Thunderstorm'],
  [[96, 99], '⛈️', '우박 동반 뇌우', 'Thunderstorm with hail'],
];

export function weatherLook(code: number, isDay: boolean): Look {
  if (code === 0) return { icon: isDay ? '☀️' : '🌙', label: t('맑음', 'Clear') };
  if (code === 1) return { icon: isDay ? '🌤️' : '☁️', label: t('대체로 맑음', 'Mainly clear') };
  const row = TABLE.find(([codes]) => codes.includes(code));
  return row ? { icon: row[1], label: t(row[2], row[3]) } : { icon: '🌡️', label: t('날씨', 'Weather') };
}
