// Figures of the browser build (docs/web.md): download size, time to the first frame and to the
// map in headless Chromium on 127.0.0.1, frame time of a level in the browser against the native
// offscreen build, a busy level's frames in WebAssembly (node) against native headless, and the
// tab's peak memory. A benchmark: figures are printed, nothing is asserted.
//
//   node bench/web/bench.mjs [--web build-web/bin] [--native build/bin/quorvelle]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { serve, launch, openGame, scene, frames, play } from "../../tests/web/browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const arg = (name, def) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : def; };
const webDir = path.resolve(arg("--web", path.join(root, "build-web/bin")));
const native = path.resolve(arg("--native", path.join(root, "build/bin/quorvelle")));
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "qv-web-bench-"));
const median = (a) => { const s = [...a].sort((x, y) => x - y); return s.length ? (s[(s.length - 1) >> 1] + s[s.length >> 1]) / 2 : NaN; };
const SKIP = [405, 101];
const level1 = JSON.parse(fs.readFileSync(path.join(root, "levels/solutions/level_001.json"), "utf8")).steps;

// Download size: what the first visit fetches, raw and gzip -9 (what a server would send).
let raw = 0, gz = 0;
for (const f of ["index.html", "quorvelle.js", "quorvelle.wasm", "quorvelle.data", "sw.js", "manifest.webmanifest", "icon.png"]) {
  const b = fs.readFileSync(path.join(webDir, f));
  raw += b.length; gz += zlib.gzipSync(b, { level: 9 }).length;
  console.log(`size ${f}: ${(b.length / 1048576).toFixed(2)} MiB, gzip ${(zlib.gzipSync(b, { level: 9 }).length / 1048576).toFixed(2)} MiB`);
}
console.log(`download: ${(raw / 1048576).toFixed(2)} MiB, gzip ${(gz / 1048576).toFixed(2)} MiB`);

const server = await serve(webDir);
const { browser, close } = await launch();
try {
  // First visit: the first frame and the story; then to the map, and a return visit.
  let t0 = Date.now();
  let { page } = await openGame(browser, server.url);
  await page.waitForFunction(() => Module._qv_frames() >= 1, { polling: "raf" });
  const firstFrame = Date.now() - t0;
  await page.evaluate(() => Module._qv_watch_events());
  await frames(page, 8 * 60);
  await play(page, [{ tap: SKIP }, { wait: 1.3 }]);
  await page.waitForFunction(() => Module.UTF8ToString(Module._qv_scene()) === "LevelScene", { polling: 100, timeout: 60000 });
  console.log(`first visit: first frame ${firstFrame} ms after navigation (story first, the map after Skip)`);

  // Level 1 in the browser: each main-loop iteration timed (the game's frame and its WebGL calls).
  await page.evaluate(() => {
    window.qvFrameMs = []; let t = 0;
    Module.preMainLoop = () => { t = performance.now(); };
    Module.postMainLoop = () => { window.qvFrameMs.push(performance.now() - t); };
  });
  const fail = await play(page, level1);
  const ms = await page.evaluate(() => window.qvFrameMs);
  console.log(`level 1 in Chromium (software WebGL): ${ms.length} frames, median ${median(ms).toFixed(2)} ms, max ${Math.max(...ms).toFixed(1)} ms${fail ? " (" + fail + ")" : ""}`);
  const mem = await page.evaluate(() => Module.HEAP8.buffer.byteLength);
  const m = await page.metrics();
  console.log(`tab memory: wasm heap ${(mem / 1048576).toFixed(0)} MiB (it only grows: the peak), JS heap ${(m.JSHeapTotalSize / 1048576).toFixed(1)} MiB`);
  await frames(page, 20 * 60);  // the settlement records the win
  await page.close();

  t0 = Date.now();
  ({ page } = await openGame(browser, server.url));
  await page.waitForFunction(() => Module._qv_frames() >= 1, { polling: "raf" });
  const again = Date.now() - t0;
  await page.waitForFunction(() => Module.UTF8ToString(Module._qv_scene()) === "LevelScene", { polling: 50, timeout: 60000 });
  console.log(`return visit: first frame ${again} ms, the map ${Date.now() - t0} ms after navigation`);
  await page.close();
} finally {
  await close(); await server.close();
}

// The same level on the desktop, offscreen (Mesa's software GL), with frame statistics.
if (fs.existsSync(native)) {
  const stats = (bin, args, steps, start) => {
    const file = path.join(tmp, "s.json");
    fs.writeFileSync(file, JSON.stringify({ clock: 1767225600, seed: 0, start, frame_stats: true, steps }));
    return JSON.parse(execFileSync(bin[0], [...bin.slice(1), ...args, "--script", file], { stdio: ["ignore", "pipe", "ignore"], maxBuffer: 64 << 20 })).frame_stats;
  };
  const off = stats([native], ["--offscreen"], [{ wait: 8 }, { tap: SKIP }, { wait: 1.3 }, ...level1], "launch");
  console.log(`level 1 native offscreen: median ${(off.frame_us.median / 1000).toFixed(2)} ms, max ${(off.frame_us.max / 1000).toFixed(1)} ms`);
  const busy = JSON.parse(fs.readFileSync(path.join(root, "levels/solutions/level_056.json"), "utf8"));
  const wasmNode = path.join(webDir, "quorvelle_node.js");
  const h = stats([native], ["--headless"], busy.steps, busy.start);
  const w = stats([process.execPath, wasmNode], ["--headless"], busy.steps, busy.start);
  console.log(`level 56 headless: native median ${h.frame_us.median.toFixed(1)} us, WebAssembly (node) ${w.frame_us.median.toFixed(1)} us (${(w.frame_us.median / h.frame_us.median).toFixed(2)}x)`);
}
fs.rmSync(tmp, { recursive: true, force: true });
