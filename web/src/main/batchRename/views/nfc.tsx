// The NFC sheet: decomposed names of a folder (and, on request, its
// subfolders), which of them can be composed, and the outcome per name.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../../api/api';
import { shownText } from '../../../api/format';
import { t } from '../../../i18n/lang';
import { errorText } from '../../services/toasts';
import { useWindow } from '../../services/context';
import type { RenameOutcome } from '../../ops/flows/renames';
import { type NfcCandidate, type NfdScan, nfcCandidates, nfcPairs } from '../nfc';
import { useDismiss } from '../../ops/ui/dismiss';
import type { OverlayProps } from '../../ops/overlays/registry';
import '../rename.css';

type Scan = { state: 'scanning' } | { state: 'failed'; error: string } | { state: 'done'; items: NfcCandidate[]; truncated: boolean };
type Result = { ok: boolean; text: string };

function resultsFor(items: NfcCandidate[], outcomes: RenameOutcome[]): Map<string, Result> {
  const byPath = new Map(outcomes.map((o) => [o.from, o]));
  return new Map(items.map((c): [string, Result] => {
    if (c.skip) return [c.path, { ok: false, text: c.skip }];
    const o = byPath.get(c.path);
    if (!o) return [c.path, { ok: false, text: t('처리되지 않음', 'Not processed') }];
    if (o.error === null) return [c.path, { ok: true, text: t('바뀜', 'Renamed') }];
    return [c.path, { ok: false, text: o.error === 'RENAME_EXISTS' ? t('같은 NFC 이름이 이미 있음', 'Same NFC name already exists') : o.error }];
  }));
}

export default function NfcOverlay({ overlay, close }: OverlayProps<'nfc'>) {
  const { ops } = useWindow();
  const box = useRef<HTMLDivElement>(null);
  const [recursive, setRecursive] = useState(false);
  const [scan, setScan] = useState<Scan>({ state: 'scanning' });
  const [applying, setApplying] = useState(false);
  const [results, setResults] = useState<Map<string, Result> | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useDismiss(box, close);

  useEffect(() => {
    let current = true;
    setScan({ state: 'scanning' });
    api.scanNfd(overlay.folder, recursive).then(
      (v) => current && setScan({ state: 'done', items: nfcCandidates(overlay.folder, v as NfdScan), truncated: !!(v as NfdScan).truncated }),
      (e) => current && setScan({ state: 'failed', error: errorText(e) }),
    );
    return () => {
      current = false;
    };
  }, [overlay.folder, recursive]);

  const items = scan.state === 'done' ? scan.items : [];
  const skipped = items.filter((c) => c.skip).length;
  const ready = items.length - skipped;

  const apply = async () => {
    setApplying(true);
    try {
      setResults(resultsFor(items, await ops.renames.applyNfc(nfcPairs(items))));
    } catch (e) {
      setFailure(errorText(e));
    }
    setApplying(false);
  };

  let status = '';
  if (results) {
    const ok = [...results.values()].filter((r) => r.ok).length;
    status = t('{ok}개 바뀜 · {bad}개 건너뜀', '{ok} renamed · {bad} skipped', { ok, bad: results.size - ok });
  } else if (scan.state === 'done') {
    status = t('{n}개 찾음 · {ok}개 바꿀 예정', '{n} found · {ok} to rename', { n: items.length, ok: ready });
    if (skipped > 0) status += t(' · {s}개 건너뜀(빨간 행)', ' · {s} skipped (red rows)', { s: skipped });
    if (scan.truncated) status += t(' · 항목이 너무 많아 일부만 훑었습니다', ' · too many items, scan stopped early');
  }

  return (
    <div className="dialog-backdrop">
      <div ref={box} className="dialog mr-sheet nfc-sheet" role="dialog" aria-modal="true">
        <h3>{t('NFC로 맞추기', 'Normalize names to NFC')}</h3>
        <p className="mr-hint">
          {t(
            '맥에서 만든 자모 분리(NFD) 이름을 윈도우 표준(NFC)으로 바꿉니다 — 겉보기엔 같아도 다른 이름입니다',
            'Converts Mac-made decomposed (NFD) names to the Windows standard (NFC) — they look identical but differ',
          )}
        </p>
        <p className="nfc-folder">{shownText(overlay.folder)}</p>
        {!results && (
          <label className="nfc-recursive">
            <input type="checkbox" checked={recursive} disabled={applying} onChange={(e) => setRecursive(e.target.checked)} />
            {t('하위 폴더 포함', 'Include subfolders')}
          </label>
        )}
        <div className="mr-preview">
          {scan.state === 'scanning' && <p className="nfc-scanning">{t('찾는 중…', 'Scanning…')}</p>}
          {scan.state === 'failed' && <p className="nfc-error">{scan.error}</p>}
          {failure && <p className="nfc-error">{failure}</p>}
          {scan.state === 'done' && items.length === 0 && (
            <p className="nfc-none">{t('자모 분리(NFD) 이름이 없습니다 — 모두 NFC입니다', 'No decomposed (NFD) names — everything is NFC')}</p>
          )}
          {items.length > 0 && (
            <table>
              <tbody>
                {items.map((c) => {
                  const r = results?.get(c.path);
                  return (
                    <tr key={c.path} className={c.skip || (r && !r.ok) ? 'bad' : 'chg'}>
                      <td title={shownText(c.path)}>{shownText(c.isDir ? `[${c.shown}]` : c.shown)}</td>
                      <td>{r ? (r.ok ? '✓' : '—') : '→'}</td>
                      <td className="mr-reason">{r ? r.text : c.skip ?? ''}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          )}
        </div>
        <div className="mr-footer">
          <span className="mr-status">{status}</span>
          <div className="dialog-buttons">
            {results ? (
              <button className="primary" onClick={close}>
                {t('닫기', 'Close')}
              </button>
            ) : (
              <>
                <button onClick={close}>{t('취소', 'Cancel')} (Esc)</button>
                <button className="primary nfc-apply" disabled={ready === 0 || applying} onClick={() => void apply()}>
                  {t('NFC로 바꾸기', 'Normalize')} ({ready})
                </button>
              </>
            )}
          </div>
        </div>
      </div>
    </div>
  );
}
