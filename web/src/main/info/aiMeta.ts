// Generation settings that image generators leave in their pictures, read from
// the key/value pairs the back end finds (PNG text chunks, the Exif comment).
// Each generator writes its own shape; keys are compared without letter case.

export interface AiMetaEntry {
  key: string;
  value: string;
}

export interface AiInfo {
  tool: string;
  prompt: string;
  negative: string;
  params: [string, string][];
  raw: string;
}

type Json = Record<string, unknown>;

function parseObject(text: string): Json | null {
  try {
    const v = JSON.parse(text) as unknown;
    return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Json) : null;
  } catch {
    return null;
  }
}

const isPlain = (v: unknown) => v !== null && v !== undefined && typeof v !== 'object';
const str = (v: unknown) => (typeof v === 'string' ? v : isPlain(v) ? String(v) : '');

/** Every key except `skip` whose value is neither null nor an object, in the object's order. */
function plainParams(o: Json, skip: (key: string) => boolean): [string, string][] {
  return Object.entries(o).filter(([k, v]) => !skip(k) && isPlain(v)).map(([k, v]) => [k, String(v)]);
}

function novelAi(get: (k: string) => string | undefined, pairs: readonly AiMetaEntry[]): AiInfo {
  const comment = parseObject(get('comment') ?? '') ?? {};
  const params = plainParams(comment, (k) => k === 'prompt' || k === 'uc');
  const source = get('source');
  if (source !== undefined) params.push(['Source', source]);
  return {
    tool: 'NovelAI',
    prompt: get('description') ?? '',
    negative: str(comment.uc),
    params,
    raw: pairs.map((p) => `${p.key}: ${p.value}`).join('\n\n'),
  };
}

/** Splits "k: v, k2: "v, with comma"" at commas outside double quotes. */
export function splitParamLine(line: string): [string, string][] {
  const items: string[] = [];
  let cur = '';
  let quoted = false;
  for (const ch of line) {
    if (ch === '"') quoted = !quoted;
    if (ch === ',' && !quoted) {
      items.push(cur);
      cur = '';
    } else cur += ch;
  }
  items.push(cur);
  const out: [string, string][] = [];
  for (const item of items) {
    const colon = item.indexOf(':');
    if (colon < 0) continue;
    const key = item.slice(0, colon).trim();
    let value = item.slice(colon + 1).trim();
    if (value.length >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.slice(1, -1);
    if (key !== '') out.push([key, value]);
  }
  return out;
}

function stableDiffusion(text: string): AiInfo {
  const trimmed = text.trimStart();
  const asJson = trimmed.startsWith('{') ? parseObject(trimmed) : null;
  if (asJson) {
    const negKey = Object.keys(asJson).find((k) => k.toLowerCase().includes('negative'));
    return {
      tool: 'Stable Diffusion',
      prompt: str(asJson.prompt ?? asJson.full_prompt),
      negative: negKey ? str(asJson[negKey]) : '',
      params: plainParams(asJson, (k) => k === 'prompt' || k === 'full_prompt' || k === negKey),
      raw: text,
    };
  }
  const lines = text.split(/\r?\n/);
  let stepsAt = -1;
  lines.forEach((l, i) => {
    if (/^Steps:\s/.test(l)) stepsAt = i;
  });
  const head = stepsAt >= 0 ? lines.slice(0, stepsAt) : lines;
  const paramText = stepsAt >= 0 ? lines.slice(stepsAt).join('\n') : '';
  const negAt = head.findIndex((l) => l.startsWith('Negative prompt:'));
  const promptLines = negAt >= 0 ? head.slice(0, negAt) : head;
  const negative = negAt >= 0 ? head.slice(negAt).join('\n').replace(/^Negative prompt:\s*/, '').trim() : '';
  return {
    tool: 'Stable Diffusion',
    prompt: promptLines.join('\n').trim(),
    negative,
    params: paramText ? splitParamLine(paramText.replace(/\r?\n/g, ' ')) : [],
    raw: text,
  };
}

/** The text a sampler input points at: [nodeId, slot] → that node's `text` or `string` input. */
function linkedText(graph: Json, ref: unknown): string {
  if (!Array.isArray(ref) || ref.length === 0) return '';
  const node = graph[String(ref[0])] as Json | undefined;
  const inputs = (node?.inputs ?? {}) as Json;
  return typeof inputs.text === 'string' ? inputs.text : typeof inputs.string === 'string' ? inputs.string : '';
}

const SAMPLER_PARAMS = ['steps', 'cfg', 'sampler_name', 'scheduler', 'seed', 'noise_seed', 'denoise'];

function comfyUi(text: string): AiInfo {
  const graph = parseObject(text);
  const info: AiInfo = { tool: 'ComfyUI', prompt: '', negative: '', params: [], raw: text };
  if (!graph) return info;
  const nodes = Object.values(graph).filter((n): n is Json => n !== null && typeof n === 'object');
  const positives: string[] = [];
  const negatives: string[] = [];
  let first: Json | null = null;
  for (const node of nodes) {
    if (typeof node.class_type !== 'string' || !node.class_type.includes('KSampler')) continue;
    const inputs = (node.inputs ?? {}) as Json;
    const pos = linkedText(graph, inputs.positive);
    const neg = linkedText(graph, inputs.negative);
    if (pos) positives.push(pos);
    if (neg) negatives.push(neg);
    first ??= inputs;
  }
  info.prompt = positives.join('\n\n');
  info.negative = negatives.join('\n\n');
  if (first) for (const k of SAMPLER_PARAMS) if (isPlain(first[k])) info.params.push([k, String(first[k])]);
  const model = nodes.find((n) => typeof ((n.inputs ?? {}) as Json).ckpt_name === 'string');
  if (model) info.params.push(['model', String(((model.inputs ?? {}) as Json).ckpt_name)]);
  return info;
}

function invokeAi(text: string): AiInfo | null {
  const o = parseObject(text);
  if (!o) return null;
  const promptKey = 'positive_prompt' in o ? 'positive_prompt' : 'prompt';
  return {
    tool: 'InvokeAI',
    prompt: str(o[promptKey]),
    negative: str(o.negative_prompt),
    params: plainParams(o, (k) => k === promptKey || k === 'negative_prompt'),
    raw: text,
  };
}

/** The generation information in an image's metadata pairs, or null when there is none. */
export function parseAiMeta(pairs: readonly AiMetaEntry[]): AiInfo | null {
  const get = (key: string) => pairs.find((p) => p.key.toLowerCase() === key)?.value;
  if (get('software') === 'NovelAI') return novelAi(get, pairs);
  const parameters = get('parameters');
  if (parameters !== undefined) return stableDiffusion(parameters);
  const prompt = get('prompt');
  if (prompt !== undefined && prompt.startsWith('{')) return comfyUi(prompt);
  const invoke = get('invokeai_metadata') ?? get('sd-metadata');
  if (invoke !== undefined) return invokeAi(invoke);
  return null;
}

/** Image names whose metadata is read for generation information. */
export function mayHoldAiMeta(name: string): boolean {
  return /\.(png|jpe?g|jfif|webp)$/i.test(name);
}
