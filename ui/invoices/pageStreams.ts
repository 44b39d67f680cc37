// Page drawings deflated with a small window before saving. pako's default
// state (32 KB window, 64 KB of hash chains and buffers) is allocated and
// cleared for every stream, which costs WebKit about 3 ms a stream; an
// invoice page's drawing is a few KB, so a 4 KB window loses next to nothing.
import { deflate } from "pako";
import type { PDFDocument } from "pdf-lib";

const SMALL_WINDOW = { windowBits: 12, memLevel: 4 } as const;

/** Replaces every page content stream of doc by the same operators, deflated with SMALL_WINDOW. */
export async function deflatePageStreams(doc: PDFDocument): Promise<void> {
  const { PDFContentStream, PDFRawStream } = await import("pdf-lib");
  for (const [ref, object] of doc.context.enumerateIndirectObjects()) {
    if (!(object instanceof PDFContentStream)) continue;
    // The dict already names FlateDecode; the writer sets Length from the bytes.
    doc.context.assign(ref, PDFRawStream.of(object.dict, deflate(object.getUnencodedContents(), SMALL_WINDOW)));
  }
}
