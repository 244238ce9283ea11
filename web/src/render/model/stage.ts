// The stage a model is shown on: renderer, camera, image-based light from a
// neutral room, lights, orbit controls, the display modes and the SketchUp
// backdrop. Disposing it frees every graphics resource and the WebGL context
// itself, so views opened and closed in a row never run out of contexts.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { RoomEnvironment } from 'three/addons/environments/RoomEnvironment.js';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import { disposeMaterial, disposeObject, materialsOf } from './loaders';
import { makeBackdrop, paintBackdrop, styleBackground } from './skpBuild';
import { type SkpCamera, type SkpStyle, storedClipping } from './skpMesh';

export type DisplayMode = 'solid' | 'textured' | 'wire';

export class NoWebGL extends Error {}

export interface Look {
  dark: boolean;
  skp: boolean;
  thumb?: boolean;
  /** WebGL runs on the processor here (the back end found no graphics processor). */
  processorGl?: boolean;
}

/** A renderer, or the error that says WebGL is missing here. */
export function makeRenderer(opts: THREE.WebGLRendererParameters): THREE.WebGLRenderer {
  try {
    return new THREE.WebGLRenderer(opts);
  } catch {
    throw new NoWebGL(t('이 창에서는 WebGL을 쓸 수 없습니다', 'WebGL is not available here'));
  }
}

let gpuAnswer: Promise<boolean> | null = null;

/**
 * Whether WebGL of this page runs on the processor as far as the back end
 * can tell: true when the machine has no graphics processor. Asked once per
 * page; a back end that cannot answer leaves the decision to `softwareGl`.
 */
export function processorGl(): Promise<boolean> {
  gpuAnswer ??= api.gpuPresent().then((gpu) => gpu === false, () => false);
  return gpuAnswer;
}

/**
 * True where the renderer names itself a software one (SwiftShader, llvmpipe
 * and the like). Some web views name no renderer at all ("WebKit WebGL"),
 * so this is only a second opinion beside `processorGl`.
 */
export function softwareGl(renderer: THREE.WebGLRenderer): boolean {
  const gl = renderer.getContext();
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const name = `${gl.getParameter(gl.RENDERER)} ${info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : ''}`;
  return /swiftshader|llvmpipe|softpipe|software/i.test(name);
}

/**
 * Light from a neutral room (image-based), or, where WebGL runs on the
 * processor, a stronger hemisphere light in its place: building the room's
 * map compiles shaders that take several seconds there, on every view.
 */
function roomLight(scene: THREE.Scene, renderer: THREE.WebGLRenderer, look: Look): THREE.Texture | null {
  if (look.processorGl || softwareGl(renderer)) {
    scene.add(new THREE.HemisphereLight(0xffffff, 0x888899, 0.8));
    return null;
  }
  const pmrem = new THREE.PMREMGenerator(renderer);
  const room = new RoomEnvironment();
  const env = pmrem.fromScene(room, 0.04).texture;
  room.traverse((n) => disposeObject(n));
  pmrem.dispose();
  scene.environment = env;
  return env;
}

/**
 * Tiles: no room light, little ambient and a strong key light from the side
 * facing the camera, so the faces of a white model come out in three
 * distinct greys, all darker than a light tile's background, and every host
 * draws the same picture.
 */
function tileLights(scene: THREE.Scene): null {
  scene.add(new THREE.AmbientLight(0xffffff, 0.3));
  scene.add(new THREE.HemisphereLight(0xffffff, 0x444455, 0.4));
  const key = new THREE.DirectionalLight(0xffffff, 1.8);
  key.position.set(1, 1.4, 0.45);
  const fill = new THREE.DirectionalLight(0xffffff, 0.4);
  fill.position.set(-1, -0.5, -1);
  scene.add(key, fill);
  return null;
}

/** Environment, ambient, hemisphere and two directional lights, as strong as the look asks. */
export function addLights(scene: THREE.Scene, renderer: THREE.WebGLRenderer, look: Look): THREE.Texture | null {
  if (look.thumb) return tileLights(scene);
  const env = roomLight(scene, renderer, look);
  if (look.skp) scene.environmentIntensity = 0.4;
  const ambient = look.skp ? (look.dark ? 0.25 : 0.3) : (look.dark ? 0.55 : 0.7);
  scene.add(new THREE.AmbientLight(0xffffff, ambient));
  scene.add(new THREE.HemisphereLight(0xffffff, 0x444455, look.skp ? 0.4 : 0.6));
  const key = new THREE.DirectionalLight(0xffffff, look.skp ? 1.3 : 1);
  key.position.set(1, 1.4, 1);
  const fill = new THREE.DirectionalLight(0xffffff, 0.4);
  fill.position.set(-1, -0.5, -1);
  scene.add(key, fill);
  return env;
}

/** Moves the model's bounding-box centre to the origin; answers the centre and the largest extent (1 when 0). */
export function centre(object: THREE.Object3D): { centre: THREE.Vector3; size: number } {
  const box = new THREE.Box3().setFromObject(object);
  if (box.isEmpty()) throw new Error('empty model (no renderable geometry)');
  const c = box.getCenter(new THREE.Vector3());
  object.position.sub(c);
  const extent = box.getSize(new THREE.Vector3());
  return { centre: c, size: Math.max(extent.x, extent.y, extent.z) || 1 };
}

export function defaultView(camera: THREE.PerspectiveCamera, v: number): void {
  camera.position.set(1.6 * v, v, 2 * v);
  camera.fov = 50;
  camera.near = v / 100;
  camera.far = v * 100;
  camera.lookAt(0, 0, 0);
  camera.updateProjectionMatrix();
}

export class ModelStage {
  readonly renderer: THREE.WebGLRenderer;
  readonly scene = new THREE.Scene();
  readonly camera = new THREE.PerspectiveCamera(50, 4 / 3, 0.1, 10_000);
  readonly controls: OrbitControls;
  private env: THREE.Texture | null;
  private model: THREE.Object3D | null = null;
  private own = new Map<THREE.Mesh, THREE.Material | THREE.Material[]>();
  private shared: Record<'solid' | 'wire', THREE.Material>;
  private mixer: THREE.AnimationMixer | null = null;
  private backdrop: THREE.Mesh | null = null;
  private clock = new THREE.Clock();
  private frame = 0;
  private origin = new THREE.Vector3();
  size = 1;
  playing = true;

  constructor(host: HTMLElement, private readonly look: Look) {
    this.renderer = makeRenderer({ antialias: true });
    this.renderer.setPixelRatio(window.devicePixelRatio);
    const w = host.clientWidth || 800;
    const h = host.clientHeight || 600;
    this.renderer.setSize(w, h);
    this.camera.aspect = w / h;
    this.camera.updateProjectionMatrix();
    host.append(this.renderer.domElement);
    this.scene.background = this.themeBackground();
    this.env = addLights(this.scene, this.renderer, look);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.enableDamping = true;
    this.controls.dampingFactor = 0.08;
    this.shared = {
      solid: new THREE.MeshStandardMaterial({
        color: 0xb8b8c0, metalness: 0.1, roughness: 0.6, side: THREE.DoubleSide,
        polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1,
      }),
      wire: new THREE.MeshBasicMaterial({ color: look.dark ? 0x8a90a6 : 0x5a6072, wireframe: true }),
    };
    this.controls.addEventListener('change', () => this.wake());
    this.controls.addEventListener('start', () => this.wake());
    this.wake();
  }

  /**
   * Draws on the next frame, and keeps drawing only while something moves
   * (the controls' damping, a playing animation): an idle view costs nothing,
   * which matters where WebGL runs on the processor.
   */
  wake(): void {
    if (this.frame !== 0) return;
    this.clock.getDelta();
    this.frame = requestAnimationFrame(() => this.draw());
  }

  private draw(): void {
    this.frame = 0;
    const dt = this.clock.getDelta();
    const animating = this.mixer !== null && this.playing;
    if (animating) this.mixer!.update(dt);
    const moving = this.controls.update();
    if (this.backdrop) this.backdrop.position.copy(this.camera.position);
    this.renderer.render(this.scene, this.camera);
    if (animating || moving) this.frame = requestAnimationFrame(() => this.draw());
  }

  private themeBackground(): THREE.Color {
    return new THREE.Color(this.look.dark ? 0x1c1c22 : 0xf2f2f4);
  }

  /** Shows a loaded model centred, from the default view, playing its first animation. */
  show(object: THREE.Object3D, animations: THREE.AnimationClip[]): void {
    const { centre: c, size } = centre(object);
    this.origin = c;
    this.size = size;
    this.model = object;
    object.traverse((n) => {
      const mesh = n as THREE.Mesh;
      if (mesh.isMesh) this.own.set(mesh, mesh.material);
    });
    this.scene.add(object);
    defaultView(this.camera, size);
    this.controls.target.set(0, 0, 0);
    if (animations.length > 0) {
      this.mixer = new THREE.AnimationMixer(object);
      this.mixer.clipAction(animations[0]).play();
    }
    this.wake();
  }

  setMode(mode: DisplayMode): void {
    for (const [mesh, material] of this.own) mesh.material = mode === 'textured' ? material : this.shared[mode];
    this.wake();
  }

  /** A camera stored in the file, moved with the model's centre; null restores the default view. */
  setCamera(cam: SkpCamera | null): void {
    if (!cam) {
      defaultView(this.camera, this.size);
      this.controls.target.set(0, 0, 0);
      this.wake();
      return;
    }
    const eye = new THREE.Vector3(...cam.eye).sub(this.origin);
    const target = new THREE.Vector3(...cam.target).sub(this.origin);
    const d = eye.distanceTo(target);
    const { near, far } = storedClipping(this.size, d);
    this.camera.position.copy(eye);
    this.camera.up.set(cam.up[0], cam.up[1], cam.up[2]);
    this.camera.fov = Math.min(150, Math.max(5, cam.fov));
    this.camera.near = near;
    this.camera.far = far;
    this.camera.lookAt(target);
    this.camera.updateProjectionMatrix();
    this.controls.target.copy(target);
    this.wake();
  }

  /** The style's backdrop and background, or the theme's with no backdrop. */
  setStyle(style: SkpStyle | null): void {
    if (!style) {
      if (this.backdrop) this.backdrop.visible = false;
      this.scene.background = this.themeBackground();
      this.wake();
      return;
    }
    this.backdrop ??= makeBackdrop(this.size * 50);
    if (!this.backdrop.parent) this.scene.add(this.backdrop);
    paintBackdrop(this.backdrop, style);
    this.backdrop.visible = true;
    this.scene.background = styleBackground(style);
    this.wake();
  }

  setPlaying(on: boolean): void {
    this.playing = on;
    this.wake();
  }

  /** Layers shown and hidden: drawn again. */
  changed(): void {
    this.wake();
  }

  hasAnimation(): boolean {
    return this.mixer !== null;
  }

  resize(w: number, h: number): void {
    if (w <= 0 || h <= 0) return;
    this.renderer.setSize(w, h);
    this.camera.aspect = w / h;
    this.camera.updateProjectionMatrix();
    this.wake();
  }

  dispose(): void {
    cancelAnimationFrame(this.frame);
    this.mixer?.stopAllAction();
    this.controls.dispose();
    if (this.model) disposeObject(this.model);
    for (const material of this.own.values()) for (const m of Array.isArray(material) ? material : [material]) disposeMaterial(m);
    for (const m of Object.values(this.shared)) m.dispose();
    if (this.backdrop) disposeObject(this.backdrop);
    this.env?.dispose();
    this.scene.clear();
    this.renderer.dispose();
    this.renderer.forceContextLoss();
    this.renderer.domElement.remove();
  }
}

export { materialsOf };
