// The invoice logo, decoded and compressed once per logo rather than once per PDF:
// a one-page document showing it is kept, and each invoice copies that page in as
// a drawing (its image stream is copied, not compressed again).
import type { PDFDocument, PDFEmbeddedPage } from "pdf-lib";

/** Logos kept; the product has one, a few more keep a changed logo from evicting it. */
const KEPT = 4;

interface KeptLogo {
  bytes: Uint8Array;
  /** null when the writer cannot embed the bytes as a PNG. */
  source: Promise<PDFDocument | null>;
}

const kept: KeptLogo[] = [];

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

async function logoDocument(bytes: Uint8Array): Promise<PDFDocument | null> {
  const { PDFDocument } = await import("pdf-lib");
  const doc = await PDFDocument.create();
  try {
    const image = await doc.embedPng(bytes);
    doc.addPage([image.width, image.height]).drawImage(image, { x: 0, y: 0, width: image.width, height: image.height });
    await doc.flush();
    return doc;
  } catch {
    return null;
  }
}

/** The PNG placed into doc, ready to draw with drawPage; null when it is no PNG the writer takes. */
export async function embedLogo(doc: PDFDocument, bytes: Uint8Array): Promise<PDFEmbeddedPage | null> {
  const at = kept.findIndex((k) => sameBytes(k.bytes, bytes));
  const entry = at >= 0 ? kept.splice(at, 1)[0]! : { bytes: bytes.slice(), source: logoDocument(bytes) };
  kept.push(entry);
  if (kept.length > KEPT) kept.shift();
  const source = await entry.source;
  return source ? doc.embedPage(source.getPage(0)) : null;
}
