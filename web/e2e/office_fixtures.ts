// Office packages the document tests make for themselves: the smallest Word,
// PowerPoint, spreadsheet and HWPX files that hold what a test looks at.
import JSZip from 'jszip';

const XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const PKG_REL = 'http://schemas.openxmlformats.org/package/2006/relationships';

export async function pack(files: Record<string, string>, first?: [string, string]): Promise<Buffer> {
  const zip = new JSZip();
  if (first) zip.file(first[0], first[1], { compression: 'STORE' });
  for (const [name, text] of Object.entries(files)) zip.file(name, text);
  return zip.generateAsync({ type: 'nodebuffer', compression: 'DEFLATE' });
}

export function rels(list: { id: string; type: string; target: string; external?: boolean }[]): string {
  const rows = list.map((r) => `<Relationship Id="${r.id}" Type="${r.type.startsWith('http') ? r.type : `${REL}/${r.type}`}" Target="${r.target}"${r.external ? ' TargetMode="External"' : ''}/>`);
  return `${XML}<Relationships xmlns="${PKG_REL}">${rows.join('')}</Relationships>`;
}

export function types(overrides: Record<string, string>): string {
  const rows = Object.entries(overrides).map(([part, type]) => `<Override PartName="${part}" ContentType="${type}"/>`);
  return `${XML}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">`
    + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    + `<Default Extension="xml" ContentType="application/xml"/>${rows.join('')}</Types>`;
}

// ---- Word --------------------------------------------------------------------------------------

/** A Word document of paragraphs; `link` adds a hyperlink to that address. */
export function docx(paragraphs: string[], link?: { text: string; href: string }): Promise<Buffer> {
  const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
  const body = paragraphs.map((p) => `<w:p><w:r><w:t xml:space="preserve">${p}</w:t></w:r></w:p>`).join('')
    + (link ? `<w:p><w:hyperlink r:id="rLink"><w:r><w:t>${link.text}</w:t></w:r></w:hyperlink></w:p>` : '');
  return pack({
    '[Content_Types].xml': types({ '/word/document.xml': 'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml' }),
    '_rels/.rels': rels([{ id: 'rId1', type: 'officeDocument', target: 'word/document.xml' }]),
    'word/document.xml': `${XML}<w:document xmlns:w="${W}" xmlns:r="${REL}"><w:body>${body}<w:sectPr/></w:body></w:document>`,
    'word/_rels/document.xml.rels': rels(link ? [{ id: 'rLink', type: 'hyperlink', target: link.href, external: true }] : []),
  });
}

// ---- PowerPoint --------------------------------------------------------------------------------

export const P_NS = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
  + `xmlns:r="${REL}" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"`;
export const px = (n: number) => Math.round(n * 9525);

function placeholder(type: string, box: [number, number, number, number] | null, text = ''): string {
  const xfrm = box ? `<a:xfrm><a:off x="${px(box[0])}" y="${px(box[1])}"/><a:ext cx="${px(box[2])}" cy="${px(box[3])}"/></a:xfrm>` : '';
  const body = text ? `<p:txBody><a:bodyPr/><a:p><a:r><a:rPr lang="en-US" sz="2400"/><a:t>${text}</a:t></a:r></a:p></p:txBody>` : '';
  return `<p:sp><p:nvSpPr><p:cNvPr id="2" name="${type}"/><p:cNvSpPr/><p:nvPr><p:ph type="${type}"/></p:nvPr></p:nvSpPr><p:spPr>${xfrm}</p:spPr>${body}</p:sp>`;
}

export const tree = (shapes: string) => `<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>${shapes}</p:spTree></p:cSld>`;

/**
 * A one-slide presentation: its title placeholder has no transform of its own
 * (the layout's gives the box), its text is 24 pt, and a chart frame follows.
 */
export function pptx(opts: { title: string; layoutBox: [number, number, number, number]; withSize: boolean }): Promise<Buffer> {
  const chart = `<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="5" name="Chart"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>`
    + `<p:xfrm><a:off x="${px(500)}" y="${px(300)}"/><a:ext cx="${px(200)}" cy="${px(100)}"/></p:xfrm>`
    + '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"/></a:graphic></p:graphicFrame>';
  const size = opts.withSize ? `<p:sldSz cx="${px(1280)}" cy="${px(720)}"/>` : '';
  return pack({
    '[Content_Types].xml': types({ '/ppt/presentation.xml': 'application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml' }),
    '_rels/.rels': rels([{ id: 'rId1', type: 'officeDocument', target: 'ppt/presentation.xml' }]),
    'ppt/presentation.xml': `${XML}<p:presentation ${P_NS}><p:sldIdLst><p:sldId id="256" r:id="rId2"/></p:sldIdLst>${size}</p:presentation>`,
    'ppt/_rels/presentation.xml.rels': rels([{ id: 'rId2', type: 'slide', target: 'slides/slide1.xml' }]),
    'ppt/slides/slide1.xml': `${XML}<p:sld ${P_NS}>${tree(placeholder('title', null, opts.title) + chart)}</p:sld>`,
    'ppt/slides/_rels/slide1.xml.rels': rels([{ id: 'rId1', type: 'slideLayout', target: '../slideLayouts/slideLayout1.xml' }]),
    'ppt/slideLayouts/slideLayout1.xml': `${XML}<p:sldLayout ${P_NS}>${tree(placeholder('title', opts.layoutBox))}</p:sldLayout>`,
    'ppt/slideLayouts/_rels/slideLayout1.xml.rels': rels([{ id: 'rId1', type: 'slideMaster', target: '../slideMasters/slideMaster1.xml' }]),
    'ppt/slideMasters/slideMaster1.xml': `${XML}<p:sldMaster ${P_NS}>${tree(placeholder('title', [0, 0, 10, 10]))}`
      + '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" hlink="hlink" folHlink="folHlink"/></p:sldMaster>',
    'ppt/slideMasters/_rels/slideMaster1.xml.rels': rels([{ id: 'rId1', type: 'theme', target: '../theme/theme1.xml' }]),
    'ppt/theme/theme1.xml': `${XML}<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="t"><a:themeElements>`
      + '<a:clrScheme name="c"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>'
      + '<a:accent1><a:srgbClr val="336699"/></a:accent1></a:clrScheme></a:themeElements></a:theme>',
  });
}

// ---- spreadsheets ------------------------------------------------------------------------------

const S_NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"';
const column = (i: number) => String.fromCharCode(65 + i);

function cellXml(value: string | number, ref: string): string {
  return typeof value === 'number'
    ? `<c r="${ref}"><v>${value}</v></c>`
    : `<c r="${ref}" t="inlineStr"><is><t>${value}</t></is></c>`;
}

/** A workbook of named sheets, each a table of strings and numbers. */
export function xlsx(sheets: { name: string; rows: (string | number)[][] }[]): Promise<Buffer> {
  const files: Record<string, string> = {
    '[Content_Types].xml': types({
      '/xl/workbook.xml': 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml',
      ...Object.fromEntries(sheets.map((_, i) => [`/xl/worksheets/sheet${i + 1}.xml`, 'application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml'])),
    }),
    '_rels/.rels': rels([{ id: 'rId1', type: 'officeDocument', target: 'xl/workbook.xml' }]),
    'xl/workbook.xml': `${XML}<workbook ${S_NS} xmlns:r="${REL}"><sheets>`
      + sheets.map((s, i) => `<sheet name="${s.name}" sheetId="${i + 1}" r:id="rId${i + 1}"/>`).join('') + '</sheets></workbook>',
    'xl/_rels/workbook.xml.rels': rels(sheets.map((_, i) => ({ id: `rId${i + 1}`, type: 'worksheet', target: `worksheets/sheet${i + 1}.xml` }))),
  };
  sheets.forEach((s, i) => {
    const rows = s.rows.map((row, r) => `<row r="${r + 1}">${row.map((v, c) => cellXml(v, `${column(c)}${r + 1}`)).join('')}</row>`);
    files[`xl/worksheets/sheet${i + 1}.xml`] = `${XML}<worksheet ${S_NS}><sheetData>${rows.join('')}</sheetData></worksheet>`;
  });
  return pack(files);
}

// ---- HWPX --------------------------------------------------------------------------------------

/** An HWPX document with one A4 section of paragraphs. */
export function hwpx(paragraphs: string[]): Promise<Buffer> {
  const HH = 'http://www.hancom.co.kr/hwpml/2011/head';
  const paras = paragraphs.map((text, i) => {
    const page = i === 0
      ? '<hp:secPr><hp:pagePr landscape="WIDELY" width="59528" height="84188" gutterType="LEFT_ONLY">'
        + '<hp:margin header="4252" footer="4252" gutter="0" left="8504" right="8504" top="5668" bottom="4252"/></hp:pagePr></hp:secPr>'
      : '';
    return `<hp:p id="${i}" paraPrIDRef="0" styleIDRef="0"><hp:run charPrIDRef="0">${page}<hp:t>${text}</hp:t></hp:run></hp:p>`;
  });
  return pack({
    'META-INF/container.xml': `${XML}<ocf:container xmlns:ocf="urn:oasis:names:tc:opendocument:xmlns:container"><ocf:rootfiles>`
      + '<ocf:rootfile full-path="Contents/content.hpf" media-type="application/hwpml-package+xml"/></ocf:rootfiles></ocf:container>',
    'Contents/content.hpf': `${XML}<opf:package xmlns:opf="http://www.idpf.org/2007/opf/"><opf:metadata/><opf:manifest>`
      + '<opf:item id="header" href="Contents/header.xml" media-type="application/xml"/>'
      + '<opf:item id="section0" href="Contents/section0.xml" media-type="application/xml"/></opf:manifest>'
      + '<opf:spine><opf:itemref idref="header" linear="yes"/><opf:itemref idref="section0" linear="yes"/></opf:spine></opf:package>',
    'Contents/header.xml': `${XML}<hh:head xmlns:hh="${HH}" version="1.4" secCnt="1"><hh:beginNum page="1" footnote="1" endnote="1" pic="1" tbl="1" equation="1"/>`
      + '<hh:refList><hh:fontfaces itemCnt="1"><hh:fontface lang="HANGUL" fontCnt="1"><hh:font id="0" face="Sans" type="TTF" isEmbedded="0"/></hh:fontface></hh:fontfaces>'
      + '<hh:charProperties itemCnt="1"><hh:charPr id="0" height="1000" textColor="#000000" shadeColor="none" useFontSpace="0" useKerning="0" symMark="NONE" borderFillIDRef="0">'
      + '<hh:fontRef hangul="0" latin="0" hanja="0" japanese="0" other="0" symbol="0" user="0"/></hh:charPr></hh:charProperties>'
      + '<hh:paraProperties itemCnt="1"><hh:paraPr id="0"><hh:align horizontal="LEFT" vertical="BASELINE"/></hh:paraPr></hh:paraProperties></hh:refList></hh:head>',
    'Contents/section0.xml': `${XML}<hs:sec xmlns:hs="http://www.hancom.co.kr/hwpml/2011/section" xmlns:hp="http://www.hancom.co.kr/hwpml/2011/paragraph">${paras.join('')}</hs:sec>`,
  }, ['mimetype', 'application/hwp+zip']);
}
