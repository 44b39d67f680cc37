// Draws the application icon (241 × 241 RGBA PNG): a clock-like mark on a rounded
// square. Run with node to regenerate ui/assets/pelmor.png; the PNG is committed.
import { deflateSync } from "node:zlib";
import { writeFileSync } from "node:fs";

const SIZE = 241;
const pixels = Buffer.alloc(SIZE * SIZE * 4);

const clamp = (x) => Math.max(0, Math.min(1, x));
// Signed distance to a rounded square centred in the image.
function roundedSquare(x, y, half, radius) {
  const qx = Math.abs(x) - half + radius;
  const qy = Math.abs(y) - half + radius;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - radius;
}
function segment(px, py, ax, ay, bx, by) {
  const dx = bx - ax, dy = by - ay;
  const t = clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
  return Math.hypot(px - ax - t * dx, py - ay - t * dy);
}
const mix = (a, b, t) => a + (b - a) * t;

for (let j = 0; j < SIZE; j++) {
  for (let i = 0; i < SIZE; i++) {
    const x = i + 0.5 - SIZE / 2;
    const y = j + 0.5 - SIZE / 2;
    const tile = clamp(0.5 - roundedSquare(x, y, 112, 50));
    // Vertical gradient from the accent blue to a deeper blue.
    const g = (j / SIZE);
    let r = mix(0x3f, 0x0a, g), gr = mix(0x9b, 0x5c, g), b = mix(0xff, 0xd6, g);
    const ring = clamp(1.5 - Math.abs(Math.hypot(x, y) - 66) / 5 + 0.5 - 1);
    const hands = Math.min(segment(x, y, 0, 0, 0, -44), segment(x, y, 0, 0, 30, 20));
    const stroke = Math.max(ring, clamp(7 - hands));
    r = mix(r, 255, stroke); gr = mix(gr, 255, stroke); b = mix(b, 255, stroke);
    const o = (j * SIZE + i) * 4;
    pixels[o] = Math.round(r);
    pixels[o + 1] = Math.round(gr);
    pixels[o + 2] = Math.round(b);
    pixels[o + 3] = Math.round(255 * tile);
  }
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}

const header = Buffer.alloc(13);
header.writeUInt32BE(SIZE, 0);
header.writeUInt32BE(SIZE, 4);
header[8] = 8; // bit depth
header[9] = 6; // RGBA
const raw = Buffer.alloc(SIZE * (SIZE * 4 + 1));
for (let j = 0; j < SIZE; j++) pixels.copy(raw, j * (SIZE * 4 + 1) + 1, j * SIZE * 4, (j + 1) * SIZE * 4);
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk("IHDR", header),
  chunk("IDAT", deflateSync(raw, { level: 9 })),
  chunk("IEND", Buffer.alloc(0)),
]);
writeFileSync(new URL("./pelmor.png", import.meta.url), png);
