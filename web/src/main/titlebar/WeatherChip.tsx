// The weather chip of the title bar. A back end without the weather command
// leaves the chip out altogether.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import { shownBackendText } from '../../i18n/backendText';
import { t } from '../../i18n/lang';
import { errorText, isMissingCommand } from '../services/toasts';
import { weatherLook } from './weatherLook';

interface WeatherNow {
  location: string;
  temp: number;
  feels_like: number;
  humidity: number;
  wind: number;
  code: number;
  is_day: boolean;
  unit: string;
}

const REFRESH_MS = 900_000;

export function WeatherChip({ city, unit }: { city: string; unit: 'c' | 'f' }) {
  const [now, setNow] = useState<WeatherNow | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [missing, setMissing] = useState(false);
  const [busy, setBusy] = useState(false);
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);

  const fetchWeather = (refresh: boolean) => {
    setBusy(true);
    api
      .weatherGet(city, unit, refresh)
      .then((w) => {
        setNow(w as WeatherNow);
        setError(null);
      })
      .catch((e) => {
        if (isMissingCommand(e)) setMissing(true);
        setError(errorText(e));
      })
      .finally(() => setBusy(false));
  };

  useEffect(() => {
    fetchWeather(false);
    const timer = setInterval(() => fetchWeather(true), REFRESH_MS);
    return () => clearInterval(timer);
  }, [city, unit]);

  useEffect(() => {
    if (!open) return;
    const down = (e: MouseEvent) => box.current && !box.current.contains(e.target as Node) && setOpen(false);
    document.addEventListener('mousedown', down);
    return () => document.removeEventListener('mousedown', down);
  }, [open]);

  if (missing) return null;
  const deg = unit === 'f' ? '°F' : '°C';
  const look = now ? weatherLook(now.code, now.is_day) : null;
  const label = error ? '⚠️' : now && look ? `${look.icon} ${Math.round(now.temp)}${deg}` : '⏳';
  const tip = error
    ? t('날씨를 가져오지 못했습니다', 'Failed to load weather')
    : now && look
      ? `${shownBackendText(now.location)} · ${look.label}`
      : t('날씨 불러오는 중…', 'Loading weather…');
  return (
    <div className="weather" ref={box}>
      <button className="weather-chip" title={tip} onClick={() => setOpen(!open)}>
        {label}
      </button>
      {open && (
        <div className="weather-pop">
          {error ? (
            <>
              <p>{error}</p>
              <button onClick={() => fetchWeather(true)}>{t('다시 시도', 'Retry')}</button>
            </>
          ) : now && look ? (
            <>
              <div className="weather-main">
                {look.icon} {Math.round(now.temp)}
                {deg} {look.label}
              </div>
              <div>📍 {shownBackendText(now.location)}</div>
              <div>{t('체감', 'Feels like')}: {Math.round(now.feels_like)}{deg}</div>
              <div>{t('습도', 'Humidity')}: {Math.round(now.humidity)}%</div>
              <div>{t('바람', 'Wind')}: {Math.round(now.wind)} km/h</div>
              <button disabled={busy} onClick={() => fetchWeather(true)}>
                {busy ? t('갱신 중…', 'Refreshing…') : t('새로고침', 'Refresh')}
              </button>
            </>
          ) : null}
        </div>
      )}
    </div>
  );
}
