import { describe, expect, it } from 'vitest';
import { sanitizeHtml, sanitizeSvg } from './sanitize';

describe('markup from files', () => {
  it.each([
    ['<img src=x onerror="alert(1)">', '<img src="x">'],
    ['<script>alert(1)</script><p>ok</p>', '<p>ok</p>'],
    ['<a href="javascript:alert(1)">x</a>', '<a rel="noopener noreferrer">x</a>'],
    ['<a href="https://e.org" target="_top">x</a>', '<a href="https://e.org" rel="noopener noreferrer">x</a>'],
    ['<base href="https://evil/"><form action="/x"><input></form>', '<input>'],
  ])('%s', (dirty, clean) => expect(sanitizeHtml(dirty)).toBe(clean));

  it('keeps SVG drawing and drops its scripts', () => {
    const out = sanitizeSvg('<svg xmlns="http://www.w3.org/2000/svg" onload="x()"><script>x()</script><rect width="2"/></svg>');
    expect(out).toContain('<rect width="2"');
    expect(out).not.toMatch(/onload|script/);
  });
});
