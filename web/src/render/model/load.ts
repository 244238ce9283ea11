// Bringing a model file into the page: SketchUp through the back end's mesh,
// Blender through its conversion to glTF, everything else fetched (with
// progress when the reply states its length) and read here.
import type * as THREE from 'three';
import { api } from '../../api/api';
import { fileUrl } from '../../shell';
import { MODEL_READERS, type Parsed, normalise, parseModel } from './loaders';
import { buildSkp } from './skpBuild';
import { type SkpMesh, readSkpMesh } from './skpMesh';

export interface Loaded extends Parsed { skp: SkpMesh | null }

export interface LoadHooks {
  /** Fraction loaded (0–1), or null while the length is unknown. */
  progress?(fraction: number | null): void;
  converting?(): void;
  live(): boolean;
}

export class Stopped extends Error {}

const nextFrame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

function folderUrl(path: string): string {
  const cut = path.lastIndexOf('/');
  return fileUrl(cut >= 0 ? path.slice(0, cut + 1) : '/');
}

async function fetchBytes(url: string, hooks: LoadHooks): Promise<ArrayBuffer> {
  const res = await fetch(url);
  if (!res.ok) throw new Error(`HTTP ${res.status}`);
  const total = Number(res.headers.get('Content-Length') ?? '');
  if (!res.body || !(total > 0)) {
    hooks.progress?.(null);
    return res.arrayBuffer();
  }
  const reader = res.body.getReader();
  const parts: Uint8Array[] = [];
  let got = 0;
  hooks.progress?.(0);
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (!hooks.live()) {
      await reader.cancel();
      throw new Stopped();
    }
    parts.push(value);
    got += value.length;
    hooks.progress?.(Math.min(1, got / total));
  }
  const out = new Uint8Array(got);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out.buffer;
}

export async function loadModel(
  path: string, ext: string, blender: string, renderer: THREE.WebGLRenderer | null, hooks: LoadHooks,
): Promise<Loaded> {
  if (ext === 'skp') {
    const mesh = readSkpMesh(await api.skpMesh(path));
    const color = mesh.style ? `rgb(${mesh.style.edge.r}, ${mesh.style.edge.g}, ${mesh.style.edge.b})` : '#1a1a20';
    return { object: await buildSkp(mesh, color), animations: [], gltf: false, skp: mesh };
  }
  let url = fileUrl(path);
  let base = folderUrl(path);
  let kind = ext;
  if (ext === 'blend') {
    hooks.converting?.();
    const glb = await api.blendGlb(path, blender) as string;
    url = fileUrl(glb);
    base = folderUrl(glb);
    kind = 'glb';
  }
  if (!MODEL_READERS.has(kind)) throw new Error(`unsupported: ${ext}`);
  const bytes = await fetchBytes(url, hooks);
  await nextFrame();
  if (!hooks.live()) throw new Stopped();
  const parsed = await parseModel(bytes, kind, base, renderer);
  normalise(parsed);
  return { ...parsed, skp: null };
}

export const BLENDER_MISSING = 'BLENDER_NOT_FOUND';
