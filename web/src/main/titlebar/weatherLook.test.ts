import { describe, expect, it } from 'vitest';
import { resetPageLang } from '../../i18n/lang';
import { weatherLook } from './weatherLook';

describe('weather look', () => {
  localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
  resetPageLang();
  it.each([
    [0, true, '☀️', 'Clear'],
    [0, false, '🌙', 'Clear'],
    [1, false, '☁️', 'Mainly clear'],
    [48, true, '🌫️', 'Fog'],
    [99, true, '⛈️', 'Thunderstorm with hail'],
    [42, true, '🌡️', 'Weather'],
  ])('code %i by day=%s is %s %s', (code, day, icon, label) =>
    expect(weatherLook(code, day)).toEqual({ icon, label }));
});
