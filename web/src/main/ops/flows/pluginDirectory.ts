// The plug-in manager's built-in directory of recommended plug-ins and what
// adding a plug-in file needs: the kind its file name tells, and the
// extensions a packer is proposed.
import { baseName, extOf } from '../../../paths';
import type { PluginDef } from '../../../api/records';

export type PluginKind = PluginDef['kind'];

export interface DirectoryEntry {
  id: string;
  name: string;
  kind: PluginKind;
  exts: string;
  desc: [string, string];
  homepage: string;
}

/** Pages are a web search for the plug-in: the directory names no site of its own. */
const search = (words: string) => `https://duckduckgo.com/?q=${encodeURIComponent(words)}`;
export const DIRECTORY_SITE = search('64-bit wcx64 wlx64 wdx64 wfx64 file manager plugins');

export const DIRECTORY: DirectoryEntry[] = [
  { id: '7zip', name: '7-Zip', kind: 'wcx', exts: '7z;rar;cab;arj;lzh;chm;iso;xz;tar;gz;bz2',
    desc: ['7z·rar·iso 등 다양한 아카이브를 폴더처럼 탐색·추출 (가장 널리 쓰이는 압축 플러그인)', 'Browse and extract 7z, rar, iso and many more archives (the most widely used packer)'],
    homepage: search('7-Zip wcx64 plugin') },
  { id: 'imagine', name: 'Imagine', kind: 'wlx', exts: '',
    desc: ['F3 보기에서 PNG·JPEG·WebP·PSD 등 이미지를 빠르게 표시하는 리스터 뷰어', 'Lister viewer that quickly shows PNG, JPEG, WebP, PSD and other images on F3'],
    homepage: search('Imagine wlx64 plugin') },
  { id: 'srcview', name: 'SrcView', kind: 'wlx', exts: '',
    desc: ['소스 코드를 구문 강조해서 보여 주는 리스터 뷰어 (다수 언어 지원)', 'Lister viewer that shows source code with syntax highlighting (many languages)'],
    homepage: search('SrcView wlx64 plugin') },
  { id: 'mediainfo', name: 'MediaInfo', kind: 'wdx', exts: '',
    desc: ['동영상·오디오의 코덱·해상도·비트레이트·길이 등을 컨텐츠 컬럼으로 노출', 'Exposes video/audio codec, resolution, bitrate, duration and more as content columns'],
    homepage: search('MediaInfo wdx64 plugin') },
  { id: 'anytag', name: 'anytag', kind: 'wdx', exts: '',
    desc: ['MP3·FLAC 등의 제목·아티스트·앨범·연도 태그를 컨텐츠 컬럼으로 표시', 'Shows MP3/FLAC title, artist, album, year tags as content columns'],
    homepage: search('anytag wdx64 plugin') },
  { id: 'sftp', name: 'SFTP', kind: 'wfx', exts: '',
    desc: ['SSH(SFTP) 서버를 패널에 마운트 — 🌐 네트워크에서 접속, 비밀번호는 자격 증명 관리자에 저장', 'Mounts SSH (SFTP) servers into a panel — connect from 🌐 Network; passwords go to Credential Manager'],
    homepage: search('SFTP wfx64 plugin') },
  { id: 'webdav', name: 'WebDAV', kind: 'wfx', exts: '',
    desc: ['WebDAV(Nextcloud·ownCloud 등) 서버를 패널에 마운트하는 파일시스템 플러그인', 'File system plugin that mounts WebDAV servers (Nextcloud, ownCloud, …) into a panel'],
    homepage: search('WebDAV wfx64 plugin') },
  { id: 'diskdir', name: 'DiskDir Extended', kind: 'wcx', exts: 'lst',
    desc: ['폴더 목록을 .lst 카탈로그로 만들어 오프라인 매체 내용을 보관·탐색', 'Catalogs folder listings into .lst files to archive and browse offline media'],
    homepage: search('DiskDir Extended wcx64 plugin') },
];

/** The kind a plug-in file's extension tells; anything unknown is a packer. */
export function kindOfFile(path: string): PluginKind {
  const ext = extOf(baseName(path));
  if (ext === 'wlx64' || ext === 'wlx') return 'wlx';
  if (ext === 'wdx64' || ext === 'wdx') return 'wdx';
  if (ext === 'wfx64' || ext === 'wfx') return 'wfx';
  return 'wcx';
}

/** The extensions proposed for a packer file: its name up to the first dot, lower-cased. */
export function proposedExtensions(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const dot = name.indexOf('.');
  return (dot < 0 ? name : name.slice(0, dot)).toLowerCase();
}
