// The LLM router page: provider, the API key kept in the system's credential
// store, and the default model with suggestions from the router.
import { useEffect, useState } from 'react';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import type { Settings } from '../../settings/settings';
import { errorText, type ToastType } from '../services/toasts';

interface KeyInfo { label?: string | null; usage?: number | null; limit?: number | null; is_free_tier?: boolean | null }
interface Model { id: string; name?: string | null; context_length?: number | null; prompt_price?: string | null; completion_price?: string | null }

const money = (n: number) => `$${n.toFixed(2)}`;

/** " — label, used $u/$l, free tier", or nothing when the router told nothing. */
export function keyDetails(info: KeyInfo): string {
  const parts: string[] = [];
  if (info.label) parts.push(info.label);
  if (typeof info.usage === 'number') {
    parts.push(typeof info.limit === 'number'
      ? t('사용 {u}/{l}', 'used {u}/{l}', { u: money(info.usage), l: money(info.limit) })
      : t('사용 {u} (무제한)', 'used {u} (unlimited)', { u: money(info.usage) }));
  }
  if (info.is_free_tier === true) parts.push(t('무료 등급', 'free tier'));
  return parts.length ? ` — ${parts.join(', ')}` : '';
}

export function modelLabel(m: Model): string {
  const parts = [m.name || m.id];
  if (typeof m.context_length === 'number') parts.push(`${Math.round(m.context_length / 1000)}K`);
  if (m.prompt_price === '0' && m.completion_price === '0') parts.push(t('무료', 'free'));
  return parts.join(' · ');
}

type Busy = '' | 'save' | 'check' | 'models';
type Toast = (m: string, k?: ToastType) => void;
/** Runs one task of the page at a time; the buttons wait while `busy` names it. */
type Task = (kind: Exclude<Busy, ''>, run: () => Promise<void>) => Promise<void>;

function modelDescription(models: Model[] | null): string {
  if (models === null) return t('모델 목록 불러오는 중…', 'Loading models…');
  if (models.length > 0) return t('목록에서 고르거나 직접 입력하세요 ({n}개).', 'Pick from the list or type your own ({n}).', { n: models.length });
  return t('OpenRouter 모델 슬러그. 예: anthropic/claude-3.5-sonnet', 'OpenRouter model slug. e.g. anthropic/claude-3.5-sonnet');
}

interface KeyRowProps {
  provider: string;
  stored: boolean;
  readStored(): void;
  busy: Busy;
  task: Task;
  toast: Toast;
}

/** The API key: typed, shown or hidden, saved to the credential store, checked with the router, deleted. */
function ApiKeyRow(k: KeyRowProps) {
  const { provider, toast } = k;
  const [key, setKey] = useState('');
  const [shown, setShown] = useState(false);
  const [status, setStatus] = useState<{ text: string; error: boolean } | null>(null);

  const save = () => k.task('save', async () => {
    await api.aiSaveKey(provider, key.trim());
    toast(key.trim() ? t('API 키를 저장했습니다', 'API key saved') : t('API 키를 지웠습니다', 'API key cleared'), 'ok');
    setKey('');
    k.readStored();
  });
  const check = async () => {
    if (!key.trim() && !k.stored) return toast(t('먼저 API 키를 입력하세요', 'Enter an API key first'), 'error');
    await k.task('check', async () => {
      try {
        const info = (await api.aiCheckKey(provider, key.trim() || null)) as KeyInfo;
        setStatus({ text: t('키 정상{d}', 'Key valid{d}', { d: keyDetails(info ?? {}) }), error: false });
        toast(t('API 키가 유효합니다', 'API key is valid'), 'ok');
      } catch (e) {
        setStatus({ text: errorText(e), error: true });
      }
    });
  };
  const remove = async () => {
    try {
      await api.aiDeleteKey(provider);
      toast(t('API 키를 삭제했습니다', 'API key deleted'), 'ok');
      k.readStored();
    } catch (e) {
      toast(errorText(e), 'error');
    }
  };

  return (
    <div className="set-row set-ai-key" data-key="aiKey">
      <div className="set-row-text">
        <div className="set-label">
          {t('API 키', 'API key')}
          {k.stored && <span className="set-ai-saved">{' · '}{t('저장됨', 'saved')}</span>}
        </div>
        <div className="set-desc">
          {t('키는 openrouter.ai/keys 에서 만들 수 있습니다. 저장한 키는 시스템의 비밀 저장소(Secret Service 키링)에만 보관합니다.',
            'Create keys at openrouter.ai/keys. Saved keys are kept only in the system credential store (the Secret Service keyring).')}
        </div>
        {status && <div className={`set-ai-status${status.error ? ' error' : ''}`}>{status.text}</div>}
      </div>
      <div className="set-ai-controls">
        <input
          type={shown ? 'text' : 'password'}
          value={key}
          autoComplete="off"
          placeholder={k.stored ? `••••••••  ${t('(저장됨 — 교체하려면 입력)', '(saved — type to replace)')}` : 'sk-or-v1-…'}
          onChange={(e) => {
            setKey(e.target.value);
            setStatus(null);
          }}
          onKeyDown={(e) => e.stopPropagation()}
        />
        <button disabled={!key} onClick={() => setShown(!shown)}>{shown ? t('숨김', 'Hide') : t('표시', 'Show')}</button>
        <button className="set-ai-save" disabled={k.busy !== ''} onClick={() => void save()}>
          {k.busy === 'save' ? t('저장 중…', 'Saving…') : t('저장', 'Save')}
        </button>
        <button className="set-ai-check" disabled={k.busy !== ''} onClick={() => void check()}>
          {k.busy === 'check' ? t('확인 중…', 'Checking…') : t('키 체크', 'Check key')}
        </button>
        {k.stored && <button className="set-ai-delete" onClick={() => void remove()}>{t('삭제', 'Delete')}</button>}
      </div>
    </div>
  );
}

interface ModelRowProps {
  settings: Settings;
  update(p: Partial<Settings>): void;
  models: Model[] | null;
  busy: Busy;
  refresh(): Promise<void>;
}

/** The default model, typed or picked from the router's list. */
function ModelRow(m: ModelRowProps) {
  return (
    <div className="set-row" data-key="aiModel">
      <div className="set-row-text">
        <div className="set-label">{t('기본 모델', 'Default model')}</div>
        <div className="set-desc">{modelDescription(m.models)}</div>
      </div>
      <input
        list="set-ai-models"
        value={m.settings.aiModel ?? ''}
        placeholder="anthropic/claude-3.5-sonnet"
        onChange={(e) => m.update({ aiModel: e.target.value })}
        onKeyDown={(e) => e.stopPropagation()}
      />
      <datalist id="set-ai-models">
        {(m.models ?? []).map((x) => <option key={x.id} value={x.id} label={modelLabel(x)} />)}
      </datalist>
      <button disabled={m.busy !== ''} onClick={() => void m.refresh()}>
        {m.busy === 'models' ? t('불러오는 중…', 'Loading…') : t('목록 새로고침', 'Refresh list')}
      </button>
    </div>
  );
}

export function AiPage({ settings, update, toast }: { settings: Settings; update(p: Partial<Settings>): void; toast: Toast }) {
  const provider = settings.aiProvider || 'openrouter';
  const [stored, setStored] = useState(false);
  const [busy, setBusy] = useState<Busy>('');
  const [models, setModels] = useState<Model[] | null>(null);

  const readStored = () => void api.aiHasKey(provider).then((v) => setStored(v === true)).catch(() => setStored(false));
  const loadModels = async (refresh: boolean) => {
    setModels(null);
    try {
      const list = (await api.aiListModels(provider, refresh)) as Model[];
      const clean = Array.isArray(list) ? list.filter((m) => m && typeof m.id === 'string') : [];
      setModels(clean);
      return clean.length;
    } catch (e) {
      setModels([]);
      throw e;
    }
  };
  useEffect(() => {
    readStored();
    loadModels(false).catch(() => undefined);
  }, [provider]);

  const task: Task = async (kind, run) => {
    setBusy(kind);
    try {
      await run();
    } catch (e) {
      toast(errorText(e), 'error');
    } finally {
      setBusy('');
    }
  };
  const refresh = () => task('models', async () => {
    const n = await loadModels(true);
    toast(t('모델 {n}개를 불러왔습니다', 'Loaded {n} models', { n }), 'ok');
  });

  return (
    <div className="set-ai">
      <div className="set-row" data-key="aiProvider">
        <div className="set-row-text">
          <div className="set-label">{t('AI 공급자', 'AI provider')}</div>
          <div className="set-desc">{t('사용할 AI API 공급자입니다.', 'Which AI API provider to use.')}</div>
        </div>
        <select value={provider} onChange={(e) => update({ aiProvider: e.target.value })}>
          <option value="openrouter">OpenRouter</option>
        </select>
      </div>
      <ApiKeyRow provider={provider} stored={stored} readStored={readStored} busy={busy} task={task} toast={toast} />
      <ModelRow settings={settings} update={update} models={models} busy={busy} refresh={refresh} />
      <p className="set-note">
        {t('곧 지원 예정: 이미지 자동 네이밍 등 AI 기능, 로컬 LLM(Ollama·LM Studio) 연동.',
          'Coming soon: AI features like automatic image naming, and local LLM (Ollama / LM Studio) support.')}
      </p>
    </div>
  );
}
