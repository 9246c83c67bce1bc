// The browser build played in headless Chromium on a phone-sized touch screen: it loads, the
// map appears after the story, level 1's stored solution played as touches wins, the progress
// survives a reload, and the level's frame looks like the desktop's offscreen frame.
//
//   node tests/web/run.mjs [--web build-web/bin] [--native build/bin/quorvelle]
// Prints one line per check and exits 1 if any fails.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { serve, launch, openGame, scene, events, storeInt, frames, play, PHONE } from "./browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const arg = (name, def) => { const i = process.argv.indexOf(name); return i > 0 ? process.argv[i + 1] : def; };
const webDir = path.resolve(arg("--web", path.join(root, "build-web/bin")));
const nativeBin = path.resolve(arg("--native", path.join(root, "build/bin/quorvelle")));
const outDir = fs.mkdtempSync(path.join(os.tmpdir(), "qv-web-test-"));

const SKIP = [405, 101];  // the story's Skip button
const solution = JSON.parse(fs.readFileSync(path.join(root, "levels/solutions/level_001.json"), "utf8"));

let failures = 0;
function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ": " + detail : ""}`);
  if (!ok) failures++;
  return ok;
}

// Mean absolute difference (0..255 per channel) of two PNGs, both drawn at w x h in the page.
async function difference(page, a, b, w, h) {
  return page.evaluate(async (da, db, w, h) => {
    const pixels = async (url) => {
      const img = new Image(); img.src = url; await img.decode();
      const c = document.createElement("canvas"); c.width = w; c.height = h;
      const g = c.getContext("2d"); g.drawImage(img, 0, 0, w, h);
      return g.getImageData(0, 0, w, h).data;
    };
    const [pa, pb] = [await pixels(da), await pixels(db)];
    let sum = 0;
    for (let i = 0; i < pa.length; i += 4) sum += Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]);
    return sum / (3 * w * h);
  }, "data:image/png;base64," + a.toString("base64"), "data:image/png;base64," + b.toString("base64"), w, h);
}

// The desktop offscreen frame of the level's first still moment, from the same steps.
function desktopFrame(levelSteps) {
  const png = path.join(outDir, "desktop.png");
  const script = { clock: 1767225600, seed: 0, start: "launch", steps: [
    { wait: 8 }, { tap: SKIP }, { wait: 1.3 }, ...levelSteps, { screenshot: png }] };
  const file = path.join(outDir, "desktop.json");
  fs.writeFileSync(file, JSON.stringify(script));
  execFileSync(nativeBin, ["--offscreen", "--script", file], { stdio: ["ignore", "ignore", "inherit"], timeout: 120000 });
  return fs.readFileSync(png);
}

const server = await serve(webDir);
const { browser, close } = await launch();
try {
  const started = Date.now();
  let { page, log } = await openGame(browser, server.url);
  await page.evaluate(() => Module._qv_watch_events());
  check(true, "the module starts", `${Date.now() - started} ms`);

  // The story, then Skip: the world map.
  await frames(page, 8 * 60);
  const story = await scene(page);
  await play(page, [{ tap: SKIP }, { wait: 1.3 }]);
  let map = "";
  for (let i = 0; i < 120 && map !== "LevelScene"; i++) { await frames(page, 5); map = await scene(page); }
  check(story === "StoryScene" && map === "LevelScene", "the map appears after the story", `${story} -> ${map}`);

  // Tap level 1, Play, and wait until the level takes touches: the moment compared below.
  const steps = solution.steps;
  const firstShot = steps.findIndex((s) => "drag" in s);
  const opening = steps.slice(0, firstShot - 1);  // up to the wait before the shot
  let failed = await play(page, opening);
  check(!failed && (await scene(page)) === "GameScene", "a tap opens level 1", failed || (await scene(page)));
  await frames(page, 24);
  const shot = await page.screenshot({ type: "png", clip: await page.evaluate(() => {
    const b = Module.canvas.getBoundingClientRect(); return { x: b.left, y: b.top, width: b.width, height: b.height };
  }) });
  fs.writeFileSync(path.join(outDir, "browser.png"), shot);

  // The rest of the solution: the shot and what follows.
  failed = await play(page, steps.slice(firstShot - 1));
  const won = (await events(page)).includes("game_win");
  check(!failed && won, "level 1's solution wins", failed);
  // The win is recorded as the settlement counts up after the win.
  let stars = 0;
  for (let i = 0; i < 100 && stars < 1; i++) { await frames(page, 15); stars = await storeInt(page, "lv_star_1", 0); }
  check(stars >= 1, "the win is stored", `lv_star_1 = ${stars}`);

  // Every saved change is copied to IndexedDB; wait for the copies to settle, then reload.
  await page.waitForFunction(() => new Promise((r) => { const n = Module.qvStoreFlushes; setTimeout(() => r(Module.qvStoreFlushes === n && n > 0), 300); }),
    { timeout: 30000, polling: 400 });
  await page.close();
  ({ page, log } = await openGame(browser, server.url));
  await frames(page, 30);
  const after = await storeInt(page, "lv_star_1", 0), level = await storeInt(page, "cur_lv", 0);
  check(after === stars && level >= 2, "the progress survives a reload", `lv_star_1 = ${after}, cur_lv = ${level}`);

  // A damaged store in the browser is moved aside and the game starts afresh, as on the desktop
  // (its write-ahead log goes too: it would still hold the recent pages).
  await page.evaluate(() => new Promise((done) => {
    const dir = "/data/quorvelle/";
    for (const f of Module.FS.readdir(dir)) if (f.startsWith("settings.db-")) Module.FS.unlink(dir + f);
    Module.FS.writeFile(dir + "settings.db", "this is not a settings store\n".repeat(200));
    Module.FS.syncfs(false, done);
  }));
  await page.close();
  ({ page, log } = await openGame(browser, server.url));
  let fresh = "";
  for (let i = 0; i < 120 && !["StoryScene", "LevelScene"].includes(fresh); i++) { await frames(page, 5); fresh = await scene(page); }
  const kept = await page.evaluate(() => Module.FS.readdir("/data/quorvelle").filter((f) => f.startsWith("settings.db.damaged-")));
  const restarted = await storeInt(page, "lv_star_1", 0);
  check(fresh === "StoryScene" && kept.length === 1 && restarted === 0, "a damaged browser store is set aside and the game starts afresh",
    `${fresh}, ${kept.join(" ") || "nothing set aside"}, lv_star_1 = ${restarted}`);

  // Close to the desktop's frame of the same moment (animations and rasterisers differ a little).
  if (fs.existsSync(nativeBin)) {
    const desk = desktopFrame([...opening, { wait: 24 / 60 }]);
    const diff = await difference(page, shot, desk, PHONE.width, Math.round((PHONE.width * 800) / 480));
    check(diff < 12, "the level looks like the desktop frame", `mean difference ${diff.toFixed(2)} of 255`);
  } else {
    check(false, "the level looks like the desktop frame", `no native build at ${nativeBin}`);
  }

  // Offline start: once the service worker holds the files, the page starts with no server.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.close();
  await server.close();
  let offline = "";
  try {
    ({ page, log } = await openGame(browser, server.url));
    for (let i = 0; i < 120 && !["StoryScene", "LevelScene"].includes(offline); i++) { await frames(page, 5); offline = await scene(page); }
  } catch (e) { offline = e.message; }
  check(["StoryScene", "LevelScene"].includes(offline), "the game starts offline after the first visit", offline);
  if (failures) console.log(`pictures and page log in ${outDir}\n` + log.slice(-20).join("\n"));
} finally {
  await close();
  await server.close().catch(() => {});
}
if (!failures) fs.rmSync(outDir, { recursive: true, force: true });
process.exit(failures ? 1 : 0);
