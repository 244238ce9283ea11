// A SketchUp model from its mesh record: one mesh per material group, line
// segments per edge set, each carrying its layer ids for showing and hiding,
// and the style's backdrop sphere.
import * as THREE from 'three';
import { type SkpMesh, type SkpStyle, backdropColor } from './skpMesh';

export const LAYERS_KEY = 'skpLayers';

async function texture(bytes: Uint8Array): Promise<THREE.Texture | null> {
  try {
    const bitmap = await createImageBitmap(new Blob([bytes as BlobPart]), { imageOrientation: 'flipY' });
    const tex = new THREE.Texture(bitmap);
    tex.colorSpace = THREE.SRGBColorSpace;
    tex.wrapS = THREE.RepeatWrapping;
    tex.wrapT = THREE.RepeatWrapping;
    tex.flipY = false;
    tex.needsUpdate = true;
    return tex;
  } catch {
    return null; // a texture that cannot be decoded leaves its group untextured
  }
}

export async function buildSkp(mesh: SkpMesh, edgeColor: THREE.ColorRepresentation): Promise<THREE.Group> {
  const root = new THREE.Group();
  for (const g of mesh.groups) {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(g.positions, 3));
    const hasUv = g.uvs.length > 0 && g.uvs.some((v) => v !== 0);
    if (hasUv) geometry.setAttribute('uv', new THREE.BufferAttribute(g.uvs, 2));
    geometry.computeVertexNormals();
    const tex = g.texture && hasUv ? await texture(g.texture) : null;
    const [r, gr, b, a] = g.color;
    const material = new THREE.MeshStandardMaterial({
      color: g.texture ? 0xffffff : new THREE.Color(r / 255, gr / 255, b / 255).convertSRGBToLinear(),
      map: tex, metalness: 0, roughness: 0.9, side: THREE.DoubleSide,
      polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1,
    });
    if (a < 255 || g.texture?.[0] === 137) {
      material.transparent = true;
      if (a < 255) material.opacity = a / 255;
    }
    const m = new THREE.Mesh(geometry, material);
    m.userData[LAYERS_KEY] = g.layers;
    root.add(m);
  }
  for (const e of mesh.edges) {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(e.points, 3));
    const lines = new THREE.LineSegments(geometry, new THREE.LineBasicMaterial({ color: edgeColor }));
    lines.userData[LAYERS_KEY] = e.layers;
    root.add(lines);
  }
  return root;
}

/** Shows what none of whose layers is hidden. */
export function applyLayers(root: THREE.Object3D, hidden: ReadonlySet<number>): void {
  root.traverse((node) => {
    const layers = node.userData[LAYERS_KEY] as number[] | undefined;
    if (layers) node.visible = !layers.some((id) => hidden.has(id));
  });
}

const rgb = (c: { r: number; g: number; b: number }) => new THREE.Color(c.r / 255, c.g / 255, c.b / 255);

/**
 * An inside-out sphere drawn first, without depth, coloured per view
 * direction: the background, towards the sky above the horizon and towards
 * the ground below it.
 */
export function makeBackdrop(radius: number): THREE.Mesh {
  const geometry = new THREE.SphereGeometry(radius, 32, 16);
  geometry.setAttribute('color', new THREE.BufferAttribute(new Float32Array(geometry.getAttribute('position').count * 3), 3));
  const material = new THREE.MeshBasicMaterial({ vertexColors: true, side: THREE.BackSide, depthTest: false, depthWrite: false });
  const sphere = new THREE.Mesh(geometry, material);
  sphere.renderOrder = -1;
  sphere.frustumCulled = false;
  return sphere;
}

export function paintBackdrop(sphere: THREE.Mesh, style: SkpStyle): void {
  const pos = sphere.geometry.getAttribute('position');
  const colors = sphere.geometry.getAttribute('color') as THREE.BufferAttribute;
  const v = new THREE.Vector3();
  for (let i = 0; i < pos.count; i++) {
    v.fromBufferAttribute(pos, i).normalize();
    const c = rgb(backdropColor(style, v.y)).convertSRGBToLinear();
    colors.setXYZ(i, c.r, c.g, c.b);
  }
  colors.needsUpdate = true;
}

export function styleBackground(style: SkpStyle): THREE.Color {
  return rgb(style.background);
}
