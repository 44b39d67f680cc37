// The invoice logo, decoded and compressed once per logo rather than once per PDF:
// a document holding it as a ready drawing (a form XObject) is kept, and each
// invoice copies that drawing in with its image streams, none compressed again.
// embedPage would inflate and deflate the drawing anew for every invoice, two
// pako states that cost WebKit a few ms.
import type { PDFDocument, PDFEmbeddedPage, PDFPageEmbedder, PDFRef } from "pdf-lib";

/** Logos kept; the product has one, a few more keep a changed logo from evicting it. */
const KEPT = 4;

interface LogoSource {
  doc: PDFDocument;
  drawing: PDFRef;
  /** Gives the drawing's size; the copies are never embedded through it. */
  embedder: PDFPageEmbedder;
}

interface KeptLogo {
  bytes: Uint8Array;
  /** null when the writer cannot embed the bytes as a PNG. */
  source: Promise<LogoSource | null>;
}

const kept: KeptLogo[] = [];

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

async function logoSource(bytes: Uint8Array): Promise<LogoSource | null> {
  const { PDFDocument, PDFPageEmbedder } = await import("pdf-lib");
  const doc = await PDFDocument.create();
  try {
    const image = await doc.embedPng(bytes);
    const page = doc.addPage([image.width, image.height]);
    page.drawImage(image, { x: 0, y: 0, width: image.width, height: image.height });
    await doc.flush();
    const embedder = await PDFPageEmbedder.for(page.node);
    return { doc, drawing: await embedder.embedIntoContext(doc.context), embedder };
  } catch {
    return null;
  }
}

/** The PNG placed into doc, ready to draw with drawPage; null when it is no PNG the writer takes. */
export async function embedLogo(doc: PDFDocument, bytes: Uint8Array): Promise<PDFEmbeddedPage | null> {
  const at = kept.findIndex((k) => sameBytes(k.bytes, bytes));
  const entry = at >= 0 ? kept.splice(at, 1)[0]! : { bytes: bytes.slice(), source: logoSource(bytes) };
  kept.push(entry);
  if (kept.length > KEPT) kept.shift();
  const source = await entry.source;
  if (!source) return null;
  const { PDFEmbeddedPage, PDFObjectCopier } = await import("pdf-lib");
  const drawing = PDFObjectCopier.for(source.doc.context, doc.context).copy(source.drawing);
  return PDFEmbeddedPage.of(drawing, doc, source.embedder);
}
