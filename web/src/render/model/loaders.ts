// Model files read in the page: one reader per extension; glTF with its
// Draco, KTX2/Basis and meshopt decoders (the build ships the decoders the
// three package points its readers at as page assets). Files that name other
// files resolve them beside the model, and only there: every address a model
// names passes one check, so buffers, pictures and materials come from local
// files, the page's own assets or data the file carries, never from a server.
import * as THREE from 'three';
import { ColladaLoader } from 'three/addons/loaders/ColladaLoader.js';
import { DRACOLoader } from 'three/addons/loaders/DRACOLoader.js';
import { FBXLoader } from 'three/addons/loaders/FBXLoader.js';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { KTX2Loader } from 'three/addons/loaders/KTX2Loader.js';
import { OBJLoader } from 'three/addons/loaders/OBJLoader.js';
import { STLLoader } from 'three/addons/loaders/STLLoader.js';
import { TDSLoader } from 'three/addons/loaders/TDSLoader.js';
import { ThreeMFLoader } from 'three/addons/loaders/3MFLoader.js';
import { MeshoptDecoder } from 'three/addons/libs/meshopt_decoder.module.js';
import { fileUrl } from '../../shell';

export interface Parsed { object: THREE.Object3D; animations: THREE.AnimationClip[]; gltf: boolean }

export const MODEL_READERS = new Set(['stl', 'obj', '3mf', 'dae', '3ds', 'fbx', 'glb', 'gltf']);

/** The default material: meshes without one, and STL. */
export function defaultMaterial(): THREE.MeshStandardMaterial {
  return new THREE.MeshStandardMaterial({ color: 0xb8b8c0, metalness: 0.1, roughness: 0.6, side: THREE.DoubleSide });
}

/** What a refused address becomes: a load that fails at once, here, without asking anyone. */
export const REFUSED_URL = 'data:,';

const hostOf = (u: URL) => `${u.protocol}//${u.host}`;

/**
 * `url` when it names data the page holds (data:, blob:), the page's own
 * assets or a local file through the file route; else `REFUSED_URL`.
 */
export function localOnly(url: string): string {
  const given = url.trim();
  if (/^(?:data|blob):/i.test(given)) return given;
  try {
    const target = new URL(given, location.href);
    const page = new URL(location.href);
    const files = new URL(fileUrl('/'), location.href);
    if (hostOf(target) === hostOf(page) || hostOf(target) === hostOf(files)) return target.href;
  } catch {
    /* not an address at all */
  }
  return REFUSED_URL;
}

let manager: THREE.LoadingManager | null = null;

/** The loading manager of every reader that may follow an address written in a model. */
export function modelManager(): THREE.LoadingManager {
  if (!manager) {
    manager = new THREE.LoadingManager();
    manager.setURLModifier(localOnly);
  }
  return manager;
}

let ktx2: KTX2Loader | null = null;
let draco: DRACOLoader | null = null;

function gltfLoader(renderer: THREE.WebGLRenderer | null): GLTFLoader {
  const loader = new GLTFLoader(modelManager());
  draco ??= new DRACOLoader();
  loader.setDRACOLoader(draco);
  loader.setMeshoptDecoder(MeshoptDecoder);
  if (renderer) {
    ktx2 ??= new KTX2Loader(modelManager());
    ktx2.detectSupport(renderer);
    loader.setKTX2Loader(ktx2);
  }
  return loader;
}

/** Reads `bytes` of a file with extension `ext`; `base` is the URL of the model's folder (ending in "/"). */
export async function parseModel(bytes: ArrayBuffer, ext: string, base: string, renderer: THREE.WebGLRenderer | null): Promise<Parsed> {
  const text = () => new TextDecoder().decode(bytes);
  switch (ext) {
    case 'stl':
      return { object: new THREE.Mesh(new STLLoader().parse(bytes), defaultMaterial()), animations: [], gltf: false };
    case 'obj':
      return { object: new OBJLoader().parse(text()), animations: [], gltf: false };
    case '3mf':
      return { object: new ThreeMFLoader().parse(bytes), animations: [], gltf: false };
    case 'dae': {
      const collada = new ColladaLoader(modelManager()).parse(text(), base);
      if (!collada?.scene) throw new Error('collada parse failed');
      return { object: collada.scene, animations: collada.scene.animations ?? [], gltf: false };
    }
    case '3ds': {
      const loader = new TDSLoader(modelManager());
      loader.setResourcePath(base);
      return { object: loader.parse(bytes, base), animations: [], gltf: false };
    }
    case 'fbx': {
      const object = new FBXLoader(modelManager()).parse(bytes, base);
      return { object, animations: object.animations ?? [], gltf: false };
    }
    case 'glb':
    case 'gltf': {
      const gltf = await gltfLoader(renderer).parseAsync(ext === 'glb' ? bytes : text(), base);
      return { object: gltf.scene, animations: gltf.animations ?? [], gltf: true };
    }
    default:
      throw new Error(`unsupported: ${ext}`);
  }
}

/** Normals where missing and both sides for models that are not glTF; the default material where none. */
export function normalise(parsed: Parsed): void {
  parsed.object.traverse((node) => {
    const mesh = node as THREE.Mesh;
    if (!mesh.isMesh) return;
    if (!parsed.gltf && !usableNormals(mesh.geometry)) mesh.geometry.computeVertexNormals();
    if (!mesh.material || (Array.isArray(mesh.material) && mesh.material.length === 0)) mesh.material = defaultMaterial();
    if (!parsed.gltf) for (const m of materialsOf(mesh)) m.side = THREE.DoubleSide;
  });
}

/** Normals present and not all zero (many STL writers leave every facet normal 0 0 0). */
function usableNormals(geometry: THREE.BufferGeometry): boolean {
  const normals = geometry.getAttribute('normal');
  if (!normals) return false;
  for (let i = 0; i < normals.array.length; i++) if (normals.array[i] !== 0) return true;
  return false;
}

export function materialsOf(node: THREE.Object3D): THREE.Material[] {
  const m = (node as THREE.Mesh).material;
  if (!m) return [];
  return Array.isArray(m) ? m : [m];
}

/** Frees everything the object holds on the graphics side: geometry, materials and their textures. */
export function disposeObject(root: THREE.Object3D): void {
  root.traverse((node) => {
    (node as THREE.Mesh).geometry?.dispose();
    for (const m of materialsOf(node)) disposeMaterial(m);
  });
}

export function disposeMaterial(m: THREE.Material): void {
  for (const value of Object.values(m)) if (value instanceof THREE.Texture) value.dispose();
  m.dispose();
}
