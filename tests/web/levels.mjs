// Every stored level solution replayed by the WebAssembly build under node (the headless runner
// compiled in): each must still win, so one solution file serves both builds. With --native,
// each summary is also compared with the desktop build's and the differing levels are named.
//
//   node tests/web/levels.mjs [--wasm build-web/bin/quorvelle_node.js] [--native build/bin/quorvelle] [--jobs 6]
import fs from "node:fs";
import path from "node:path";
import { execFile } from "node:child_process";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const arg = (name, def) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : def; };
const wasm = path.resolve(arg("--wasm", path.join(root, "build-web/bin/quorvelle_node.js")));
const native = arg("--native", "");
const jobs = Number(arg("--jobs", "6"));
const dir = path.join(root, "levels/solutions");
const files = fs.readdirSync(dir).filter((f) => /^level_\d+\.json$/.test(f)).sort();

const run = (cmd, args) => new Promise((resolve) => {
  execFile(cmd, args, { maxBuffer: 64 << 20, timeout: 300000 }, (err, stdout, stderr) => {
    try { resolve(JSON.parse(stdout)); } catch { resolve({ error: (err?.message || "no summary") + "\n" + stderr.slice(-400) }); }
  });
});
const winFrame = (s) => (s.events || []).find((e) => e.name === "game_win")?.frame;

const lost = [], differ = [];
let next = 0;
const started = Date.now();
async function worker() {
  while (next < files.length) {
    const f = files[next++], script = path.join(dir, f);
    const w = await run(process.execPath, [wasm, "--headless", "--script", script]);
    if (winFrame(w) === undefined) lost.push(`${f}: ${w.error || "no game_win, scene " + w.scene}`);
    if (native) {
      const n = await run(native, ["--headless", "--script", script]);
      if (JSON.stringify(n) !== JSON.stringify(w)) differ.push(`${f} (won at frame ${winFrame(n)} on the desktop, ${winFrame(w)} here)`);
    }
  }
}
await Promise.all(Array.from({ length: jobs }, worker));
console.log(`${files.length - lost.length} of ${files.length} solutions win in the WebAssembly build (${((Date.now() - started) / 1000).toFixed(1)} s)`);
for (const l of lost) console.log("LOST " + l);
if (native) console.log(`${files.length - differ.length} summaries equal the desktop's byte for byte` + (differ.length ? "; differing: " + differ.join(", ") : ""));
process.exit(lost.length || !files.length ? 1 : 0);
