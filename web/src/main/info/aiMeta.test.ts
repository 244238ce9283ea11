import { describe, expect, it } from 'vitest';
import { parseAiMeta, splitParamLine } from './aiMeta';
import { activityMonths, archiveBreakdown, barWidth } from './breakdown';
import { withTag } from './TagEditor';

const pairs = (o: Record<string, string>) => Object.entries(o).map(([key, value]) => ({ key, value }));

describe('AI generation information', () => {
  it('splits the text form into prompt, negative prompt and parameters', () => {
    const text = 'a cat on a mat,\nsoft light\nNegative prompt:  blurry, low quality\nextra line\nSteps: 20, Sampler: "DPM++ 2M, Karras", CFG scale: 7, Seed: 42';
    const ai = parseAiMeta(pairs({ parameters: text }))!;
    expect(ai.tool).toBe('Stable Diffusion');
    expect(ai.prompt).toBe('a cat on a mat,\nsoft light');
    expect(ai.negative).toBe('blurry, low quality\nextra line');
    expect(ai.params).toEqual([['Steps', '20'], ['Sampler', 'DPM++ 2M, Karras'], ['CFG scale', '7'], ['Seed', '42']]);
    expect(ai.raw).toBe(text);
  });

  it('takes the last "Steps:" line and reads JSON parameters', () => {
    const ai = parseAiMeta(pairs({ Parameters: 'Steps: is a word here\nprompt text\nSteps: 5, Size: 512x512' }))!;
    expect(ai.prompt).toBe('Steps: is a word here\nprompt text');
    expect(ai.params).toEqual([['Steps', '5'], ['Size', '512x512']]);
    const json = parseAiMeta(pairs({ parameters: '  {"full_prompt":"p","negativePrompt":"n","steps":3,"extra":{"a":1},"x":null}' }))!;
    expect([json.prompt, json.negative, json.params]).toEqual(['p', 'n', [['steps', '3']]]);
  });

  it('reads NovelAI: description, the comment JSON and the source', () => {
    const ai = parseAiMeta(pairs({ Software: 'NovelAI', Description: 'girl', Source: 'NAI v3', Comment: '{"prompt":"girl","uc":"bad","steps":28,"scale":5.5,"obj":{}}' }))!;
    expect(ai.tool).toBe('NovelAI');
    expect([ai.prompt, ai.negative]).toEqual(['girl', 'bad']);
    expect(ai.params).toEqual([['steps', '28'], ['scale', '5.5'], ['Source', 'NAI v3']]);
    expect(ai.raw.split('\n\n')[0]).toBe('Software: NovelAI');
  });

  it('follows a ComfyUI graph from the sampler to its text nodes', () => {
    const graph = {
      1: { class_type: 'CheckpointLoaderSimple', inputs: { ckpt_name: 'model.safetensors' } },
      2: { class_type: 'CLIPTextEncode', inputs: { text: 'sunset' } },
      3: { class_type: 'CLIPTextEncode', inputs: { string: 'noise' } },
      4: { class_type: 'KSamplerAdvanced', inputs: { positive: ['2', 0], negative: ['3', 0], steps: 30, cfg: 8, seed: 7, model: ['1', 0] } },
    };
    const ai = parseAiMeta(pairs({ prompt: JSON.stringify(graph) }))!;
    expect([ai.tool, ai.prompt, ai.negative]).toEqual(['ComfyUI', 'sunset', 'noise']);
    expect(ai.params).toEqual([['steps', '30'], ['cfg', '8'], ['seed', '7'], ['model', 'model.safetensors']]);
    expect(parseAiMeta(pairs({ prompt: '{broken' }))).toEqual({ tool: 'ComfyUI', prompt: '', negative: '', params: [], raw: '{broken' });
  });

  it('reads InvokeAI and finds nothing in other pictures', () => {
    const ai = parseAiMeta(pairs({ invokeai_metadata: '{"positive_prompt":"p","negative_prompt":"n","seed":1}' }))!;
    expect([ai.tool, ai.prompt, ai.negative, ai.params]).toEqual(['InvokeAI', 'p', 'n', [['seed', '1']]]);
    expect(parseAiMeta(pairs({ Title: 'holiday', prompt: 'not json' }))).toBeNull();
  });

  it('splits parameter lines at commas outside quotes', () => {
    expect(splitParamLine('a: 1, b: "x, y", junk, c:')).toEqual([['a', '1'], ['b', 'x, y'], ['c', '']]);
  });
});

describe('archive breakdown and charts', () => {
  it('counts folders from prefixes once, files by category, extension and UTC month', () => {
    const jan = Date.UTC(2025, 0, 31, 23, 30);
    const { breakdown, packed } = archiveBreakdown([
      { path: '/a/b/c.png', size: 100, packed: 60, modified: jan, isDir: false },
      { path: 'a/', size: 0, packed: 0, modified: 0, isDir: true },
      { path: 'a\\d.PNG', size: 50, packed: 40, modified: 0, isDir: false },
      { path: 'x.verylongextensionname', size: 10, packed: 10, modified: jan, isDir: false },
      { path: 'README', size: 5, packed: 5, modified: 0, isDir: false },
    ]);
    expect([breakdown.totalFiles, breakdown.totalDirs, breakdown.totalSize, packed]).toEqual([4, 2, 165, 115]);
    expect(breakdown.categories).toEqual([{ key: 'image', count: 2, size: 150 }, { key: 'other', count: 2, size: 15 }]);
    expect(breakdown.topExts).toEqual([{ ext: 'png', count: 2, size: 150 }]);
    expect(breakdown.activity).toEqual([{ month: '2025-01', count: 2, size: 110 }]);
    expect(breakdown.largest.map((f) => f.name)).toEqual(['c.png', 'd.PNG', 'x.verylongextensionname', 'README']);
  });

  it('draws twelve months ending with the latest, and bars of at least 2 %', () => {
    const months = activityMonths([{ month: '2024-11', count: 3, size: 0 }, { month: '2025-02', count: 1, size: 0 }]);
    expect(months).toHaveLength(12);
    expect(months[0]).toEqual({ month: '2024-03', count: 0 });
    expect(months[8]).toEqual({ month: '2024-11', count: 3 });
    expect(months[11]).toEqual({ month: '2025-02', count: 1 });
    expect([barWidth(1, 1000), barWidth(500, 1000), barWidth(0, 0)]).toEqual([2, 50, 2]);
  });
});

describe('tags', () => {
  it('adds a trimmed tag once', () => {
    expect(withTag(['a'], ' b ')).toEqual(['a', 'b']);
    expect(withTag(['a'], 'a')).toEqual(['a']);
    expect(withTag(['a'], '  ')).toEqual(['a']);
  });
});
