// The table of file kinds answers every part of the page the same way the
// parts answered with extension lists of their own: for each name below, the
// view, the thumbnail tile, the glyph and the tests of conversion, pictures,
// text and archives, asked through the parts themselves.
import { describe, expect, it } from 'vitest';
import { ThumbCache } from './caches/thumbs';
import { FILE_KINDS, kindOfExt } from './fileKinds';
import { glyphKind } from './main/list/FileIcon';
import { isPictureFile } from './main/conversion/imageChoice';
import { isVideoFile } from './main/conversion/conversion';
import { isArchiveFile, isTextFile } from './main/ops/menus/contextMenus';
import { folderIntro } from './main/quickview/choose';
import type { Row } from './main/types';
import { extAsWritten, extOf, stemOf } from './paths';
import { TileBody } from './tiles';
import { isImageName, routeByName } from './viewers/routing';

/** name, view ("kind:detail…"), tile component ("text:<kind>" for text tiles), glyph, flags. */
const EXPECTED: [string, string, string, string, string][] = [
  ["a.png", 'image', 'TilePicture', 'image', 'image reduced convertImage introPicture'],
  ["b.jpg", 'image', 'TilePicture', 'image', 'image reduced convertImage introPicture'],
  ["c.jpeg", 'image', 'TilePicture', 'image', 'image reduced convertImage introPicture'],
  ["Photo.JPG", 'image', 'TilePicture', 'image', 'image reduced convertImage introPicture'],
  ["d.gif", 'image', 'TilePicture', 'image', 'image convertImage introPicture'],
  ["e.webp", 'image', 'TilePicture', 'image', 'image reduced convertImage introPicture'],
  ["f.bmp", 'image', 'TilePicture', 'image', 'image reduced convertImage introPicture'],
  ["g.ico", 'image', 'TilePicture', 'image', 'image convertImage introPicture'],
  ["h.svg", 'image', 'TilePicture', 'image', 'image convertImage introPicture'],
  ["i.avif", 'image', 'TilePicture', 'image', 'image convertImage introPicture'],
  ["j.apng", '-', '-', 'file', ''],
  ["k.jfif", '-', '-', 'file', ''],
  ["l.tif", '-', '-', 'file', ''],
  ["m.heic", '-', '-', 'file', ''],
  ["n.pdf", 'pdf', 'PdfTile', 'file', ''],
  ["N.PDF", 'pdf', 'PdfTile', 'file', ''],
  ["a.mp3", 'media:audio', 'AudioTile', 'file', 'convertVideo'],
  ["a.wav", 'media:audio', 'AudioTile', 'file', 'convertVideo'],
  ["a.flac", 'media:audio', 'AudioTile', 'file', 'convertVideo'],
  ["a.aac", 'media:audio', 'AudioTile', 'file', 'convertVideo'],
  ["a.ogg", 'media:audio', 'AudioTile', 'file', 'convertVideo'],
  ["a.m4a", 'media:audio', 'AudioTile', 'file', 'convertVideo'],
  ["a.wma", 'media:audio', 'AudioTile', 'file', 'convertVideo'],
  ["a.opus", 'media:audio', 'AudioTile', 'file', 'convertVideo'],
  ["a.mp4", 'media:video', 'VideoTile', 'file', 'convertVideo introPicture'],
  ["a.avi", 'media:video', 'VideoTile', 'file', 'convertVideo introPicture'],
  ["a.mkv", 'media:video', 'VideoTile', 'file', 'convertVideo introPicture'],
  ["a.mov", 'media:video', 'VideoTile', 'file', 'convertVideo introPicture'],
  ["a.webm", 'media:video', 'VideoTile', 'file', 'convertVideo introPicture'],
  ["a.m4v", 'media:video', 'VideoTile', 'file', 'convertVideo introPicture'],
  ["a.wmv", 'media:video', 'VideoTile', 'file', 'convertVideo introPicture'],
  ["a.flv", 'media:video', 'VideoTile', 'file', 'convertVideo introPicture'],
  ["a.mpg", 'media:video', 'VideoTile', 'file', 'convertVideo introPicture'],
  ["a.mpeg", 'media:video', 'VideoTile', 'file', 'convertVideo introPicture'],
  ["a.icns", 'icns', '-', 'file', ''],
  ["a.psd", 'psd', 'PsdTile', 'file', 'introPicture'],
  ["a.psb", 'psd', 'PsdTile', 'file', 'introPicture'],
  ["a.clip", 'psd', 'PsdTile', 'file', 'convertImage introPicture'],
  ["B.CLIP", 'psd', 'PsdTile', 'file', 'convertImage introPicture'],
  ["a.pur", 'pur', '-', 'file', 'convertImage'],
  ["a.hwp", 'hwp', '-', 'file', ''],
  ["a.hwpx", 'hwp', '-', 'file', ''],
  ["a.docx", 'docx', '-', 'file', ''],
  ["a.docm", 'docx', '-', 'file', ''],
  ["a.doc", '-', '-', 'file', ''],
  ["a.pptx", 'pptx', '-', 'file', ''],
  ["a.pptm", 'pptx', '-', 'file', ''],
  ["a.vcanvas", 'canvas:/d:d', '-', 'file', ''],
  ["a.html", 'html', 'text:code', 'code', 'textLike'],
  ["a.htm", 'html', '-', 'file', ''],
  ["a.xhtml", 'html', '-', 'file', ''],
  ["a.ttf", 'font', '-', 'file', ''],
  ["a.otf", 'font', '-', 'file', ''],
  ["a.woff", 'font', '-', 'file', ''],
  ["a.woff2", 'font', '-', 'file', ''],
  ["a.md", 'markdown', 'text:markdown', 'file', 'textLike'],
  ["a.markdown", 'markdown', 'text:markdown', 'file', 'textLike'],
  ["a.mkd", 'markdown', 'text:markdown', 'file', 'textLike'],
  ["a.mdown", 'markdown', 'text:markdown', 'file', 'textLike'],
  ["a.mdx", 'markdown', 'text:markdown', 'file', 'textLike'],
  ["a.excalidraw", 'excalidraw', '-', 'file', ''],
  ["a.stl", 'model:stl', 'ModelTile', 'file', 'introPicture'],
  ["a.obj", 'model:obj', 'ModelTile', 'file', 'introPicture'],
  ["a.3mf", 'model:3mf', 'ModelTile', 'file', 'introPicture'],
  ["a.dae", 'model:dae', 'ModelTile', 'file', 'introPicture'],
  ["a.3ds", 'model:3ds', 'ModelTile', 'file', 'introPicture'],
  ["a.fbx", 'model:fbx', 'ModelTile', 'file', 'introPicture'],
  ["a.glb", 'model:glb', 'ModelTile', 'file', 'introPicture'],
  ["a.gltf", 'model:gltf', 'ModelTile', 'file', 'introPicture'],
  ["a.skp", 'model:skp', 'ModelTile', 'file', 'introPicture'],
  ["a.blend", 'model:blend', 'ModelTile', 'file', 'introPicture'],
  ["a.csv", 'csv', 'text:csv', 'file', 'textLike'],
  ["a.tsv", 'csv', 'text:csv', 'file', 'textLike'],
  ["a.xlsx", 'xlsx', '-', 'file', ''],
  ["a.xlsm", 'xlsx', '-', 'file', ''],
  ["a.xls", 'xlsx', '-', 'file', ''],
  ["a.ini", 'edit:ini', 'text:text', 'file', 'textLike'],
  ["a.cfg", 'edit:ini', 'text:text', 'file', 'textLike'],
  ["a.conf", 'edit:ini', 'text:text', 'file', 'textLike'],
  ["a.properties", 'edit:ini', 'text:text', 'file', 'textLike'],
  ["a.env", 'edit:ini', 'text:text', 'file', 'textLike'],
  ["a.toml", 'edit:ini', 'text:code', 'code', 'textLike'],
  ["a.txt", 'edit:text', 'text:text', 'file', 'textLike'],
  ["a.text", 'edit:text', 'text:text', 'file', 'textLike'],
  ["a.log", 'edit:text', 'text:text', 'file', 'textLike'],
  ["a.bat", 'edit:text', 'text:code', 'code', 'textLike'],
  ["a.cmd", 'edit:text', '-', 'file', ''],
  ["a.js", 'code:js', 'text:code', 'code', 'textLike'],
  ["a.ts", 'code:ts', 'text:code', 'code', 'textLike'],
  ["a.tsx", 'code:tsx', 'text:code', 'code', 'textLike'],
  ["a.jsx", 'code:jsx', 'text:code', 'code', 'textLike'],
  ["a.rs", 'code:rs', 'text:code', 'code', 'textLike'],
  ["a.py", 'code:py', 'text:code', 'code', 'textLike'],
  ["a.c", 'code:c', 'text:code', 'code', 'textLike'],
  ["a.cpp", 'code:cpp', 'text:code', 'code', 'textLike'],
  ["a.h", 'code:h', 'text:code', 'code', 'textLike'],
  ["a.hpp", 'code:hpp', 'text:code', 'code', 'textLike'],
  ["a.cs", 'code:cs', 'text:code', 'code', 'textLike'],
  ["a.java", 'code:java', 'text:code', 'code', 'textLike'],
  ["a.go", 'code:go', 'text:code', 'code', 'textLike'],
  ["a.json", 'code:json', 'text:code', 'code', 'textLike'],
  ["a.xml", 'code:xml', 'text:code', 'code', 'textLike'],
  ["a.yml", 'code:yml', 'text:code', 'code', 'textLike'],
  ["a.yaml", 'code:yaml', 'text:code', 'code', 'textLike'],
  ["a.css", 'code:css', 'text:code', 'code', 'textLike'],
  ["a.scss", 'code:scss', 'text:code', 'code', 'textLike'],
  ["a.sh", 'code:sh', 'text:code', 'code', 'textLike'],
  ["a.ps1", 'code:ps1', 'text:code', 'code', 'textLike'],
  ["a.lua", 'code:lua', 'text:code', 'code', 'textLike'],
  ["a.sql", 'code:sql', 'text:code', 'code', 'textLike'],
  ["a.zip", '-', '-', 'archive', 'archive'],
  ["a.skill", '-', '-', 'archive', 'archive'],
  ["a.7z", '-', '-', 'archive', 'archive'],
  ["a.rar", '-', '-', 'archive', 'archive'],
  ["a.tar", '-', '-', 'archive', 'archive'],
  ["a.gz", '-', '-', 'archive', 'archive'],
  ["a.tar.gz", '-', '-', 'archive', 'archive'],
  ["a.bz2", '-', '-', 'archive', 'archive'],
  ["a.xz", '-', '-', 'archive', 'archive'],
  ["a.cab", '-', '-', 'archive', 'archive'],
  ["a.iso", '-', '-', 'archive', 'archive'],
  ["a.exe", '-', '-', 'program', ''],
  ["a.msi", '-', '-', 'program', ''],
  ["a.dll", '-', '-', 'program', ''],
  ["a.url", '-', 'UrlTile', 'file', ''],
  ["a.webloc", '-', 'UrlTile', 'file', ''],
  ["a.lnk", '-', '-', 'file', ''],
  ["a.raw", '-', '-', 'file', ''],
  ["README", '-', '-', 'file', ''],
  ["Makefile", '-', '-', 'file', ''],
  [".bashrc", '-', '-', 'file', ''],
  [".env", 'edit:ini', '-', 'file', 'textLike'],
  [".env.local", 'edit:ini', '-', 'file', 'textLike'],
  [".env.txt", 'edit:ini', 'text:text', 'file', 'textLike'],
  [".env.js", 'edit:ini', 'text:code', 'code', 'textLike'],
  [".env.md", 'markdown', 'text:markdown', 'file', 'textLike'],
  [".env.pdf", 'pdf', 'PdfTile', 'file', 'textLike'],
  [".env.html", 'html', 'text:code', 'code', 'textLike'],
  [".ENV", 'edit:ini', '-', 'file', 'textLike'],
  [".gitignore", '-', '-', 'file', ''],
  ["a.", '-', '-', 'file', ''],
  ["..", '-', '-', 'file', ''],
  ["archive.TAR.GZ", '-', '-', 'archive', 'archive'],
  ["x.Md", 'markdown', 'text:markdown', 'file', 'textLike'],
];

const rowOf = (name: string): Row => ({
  name, path: `/d/${name}`, isDir: false, size: 1, modified: 0, ext: extAsWritten(name), hidden: false, readonly: false,
});

function viewOf(row: Row): string {
  const d = routeByName(row.path, row.name) as Record<string, unknown> | null;
  if (!d) return '-';
  const { kind, path, name, ...rest } = d;
  const extra = [...(path !== row.path ? [path, name] : []), ...Object.values(rest)];
  return [kind, ...extra].join(':');
}

function tileOf(row: Row): string {
  const el = TileBody({ row, icon: 'ICON', size: 100 }) as { type: { name?: string; type?: { name?: string } }; props: { kind?: string } } | string;
  if (typeof el === 'string') return '-';
  return el.props.kind ? `text:${el.props.kind}` : (el.type.name || el.type.type?.name || '?');
}

function flagsOf(row: Row): string {
  const image = isImageName(row.name);
  const reduced = image && new ThumbCache({ thumbGet: async () => null } as never, (p) => p).get(row.path, row.ext, 1e7, 0) instanceof Promise;
  const flags: [string, boolean][] = [
    ['image', image], ['reduced', reduced], ['convertImage', isPictureFile(row)], ['convertVideo', isVideoFile(row)],
    ['introPicture', folderIntro([row]).pictures.length === 1], ['textLike', isTextFile(row)], ['archive', isArchiveFile(row)],
  ];
  return flags.filter(([, on]) => on).map(([flag]) => flag).join(' ');
}

describe('the table of file kinds', () => {
  it.each(EXPECTED)('%s: view %s, tile %s, glyph %s, [%s]', (name, view, tile, glyph, flags) => {
    const row = rowOf(name);
    expect([viewOf(row), tileOf(row), glyphKind(row), flagsOf(row)]).toEqual([view, tile, glyph, flags]);
  });

  it('names each extension once, in lower case and without a dot', () => {
    const all = FILE_KINDS.flatMap((k) => k.exts);
    expect(all.filter((x, i) => all.indexOf(x) !== i)).toEqual([]);
    expect(all.filter((x) => x !== x.toLowerCase() || x.includes('.') || x === '')).toEqual([]);
    expect(kindOfExt('CLIP')?.id).toBe('clip');
  });
});

describe('the extension of a name', () => {
  it.each([
    ['a.tar.gz', 'gz', 'gz', 'a.tar'], ['Photo.JPG', 'jpg', 'JPG', 'Photo'], ['README', '', '', 'README'], ['.bashrc', '', '', '.bashrc'],
    ['.env.local', 'local', 'local', '.env'], ['a.', '', '', 'a'], ['..', '', '', '.'], ['x.Md', 'md', 'Md', 'x'], ['', '', '', ''],
  ])('%s', (name, lower, written, stem) => {
    expect([extOf(name), extAsWritten(name), stemOf(name)]).toEqual([lower, written, stem]);
  });
});
