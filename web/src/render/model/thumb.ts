// 256 × 256 pictures of models for tiles: one offscreen renderer shared by
// every render of the page (so thumbnails never use up WebGL contexts), the
// model loaded and lit as in the view, rendered once and freed. The lit
// stage (room light and lamps) is built once per look and kept: building the
// room's light map is the slow part of a render, the same for every model.
import * as THREE from 'three';
import { disposeObject } from './loaders';
import { loadModel } from './load';
import { addLights, centre, defaultView, makeRenderer, type Look } from './stage';

const SIZE = 256;
let shared: THREE.WebGLRenderer | null = null;
const stages = new Map<string, THREE.Scene>();

function renderer(): THREE.WebGLRenderer {
  if (!shared) {
    shared = makeRenderer({ antialias: true, alpha: true, preserveDrawingBuffer: true });
    shared.setPixelRatio(1);
    shared.setSize(SIZE, SIZE, false);
  }
  return shared;
}

/** The lit, empty scene of a look, made on first use. */
function litStage(r: THREE.WebGLRenderer, look: Look): THREE.Scene {
  const key = `${look.dark}|${look.skp}`;
  let scene = stages.get(key);
  if (!scene) {
    scene = new THREE.Scene();
    addLights(scene, r, look);
    stages.set(key, scene);
  }
  return scene;
}

/** A PNG data URL of the model, or null for a model with nothing to draw. */
export async function renderThumb(path: string, ext: string, dark: boolean, blender: string): Promise<string | null> {
  const r = renderer();
  const loaded = await loadModel(path, ext, blender, r, { live: () => true });
  const scene = litStage(r, { dark, skp: ext === 'skp', thumb: true });
  try {
    let size: number;
    try {
      size = centre(loaded.object).size;
    } catch {
      return null;
    }
    scene.add(loaded.object);
    const camera = new THREE.PerspectiveCamera(50, 1, 0.1, 1000);
    defaultView(camera, size);
    r.setClearColor(0x000000, 0);
    r.render(scene, camera);
    return r.domElement.toDataURL('image/png');
  } finally {
    scene.remove(loaded.object);
    disposeObject(loaded.object);
  }
}
