// @vitest-environment node
import { inflate } from "pako";
import { PDFContentStream, PDFDocument, PDFName, PDFRawStream, StandardFonts } from "pdf-lib";
import { describe, expect, it } from "vitest";
import { deflatePageStreams } from "./pageStreams";

async function twoPages(): Promise<PDFDocument> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const text of ["first page", "second page"]) doc.addPage().drawText(text, { x: 10, y: 20, font, size: 9 });
  return doc;
}

/** The one content stream each page here has. */
const pageStreams = (doc: PDFDocument) =>
  doc.getPages().map((p) => doc.context.lookup(p.node.normalizedEntries().Contents!.get(0)));

describe("deflatePageStreams", () => {
  it("replaces each page's drawing by the same operators, flate-encoded", async () => {
    const doc = await twoPages();
    const before = pageStreams(doc).map((s) => (s as PDFContentStream).getUnencodedContents());
    await deflatePageStreams(doc);
    const after = pageStreams(doc);
    expect(after).toHaveLength(2);
    after.forEach((stream, i) => {
      expect(stream).toBeInstanceOf(PDFRawStream);
      const raw = stream as PDFRawStream;
      expect(raw.dict.get(PDFName.of("Filter"))).toBe(PDFName.of("FlateDecode"));
      expect(inflate(raw.getContents())).toEqual(before[i]);
    });
  });

  it("leaves a document without page drawings as it is", async () => {
    const doc = await PDFDocument.create();
    doc.addPage();
    const objects = doc.context.enumerateIndirectObjects().map(([ref, o]) => [ref.toString(), o]);
    await deflatePageStreams(doc);
    expect(doc.context.enumerateIndirectObjects().map(([ref, o]) => [ref.toString(), o])).toEqual(objects);
  });
});
