// Shared by the browser tests and the web benchmark: serves build-web/bin on 127.0.0.1 and
// starts Debian's headless Chromium through puppeteer-core with a phone's screen and touch.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png", ".webmanifest": "application/manifest+json" };

// A static server for `dir`; resolves to { url, close, bytes } (bytes: what it has sent).
export function serve(dir) {
  const stats = { bytes: 0 };
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (p.endsWith("/")) p += "index.html";
    const file = path.join(dir, path.normalize(p));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404); res.end(); return;
    }
    const body = fs.readFileSync(file);
    stats.bytes += body.length;
    res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "Content-Length": body.length, "Cache-Control": "no-cache" });
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`, stats,
    close: () => new Promise((r) => { server.closeAllConnections?.(); server.close(r); }),
  })));
}

export const PHONE = { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

export async function launch() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "qv-chromium-"));
  const args = ["--headless=new", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    `--user-data-dir=${userDataDir}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.QV_CHROMIUM || "/usr/bin/chromium", headless: true, args,
    protocolTimeout: 120000,
  });
  const close = async () => { await browser.close(); fs.rmSync(userDataDir, { recursive: true, force: true }); };
  return { browser, close };
}

// Opens the page and waits until the module runs; the page's log lines are kept in `log`.
export async function openGame(browser, url, viewport = PHONE) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("pageerror: " + e.message));
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.Module && Module.calledRun, { timeout: 60000 });
  return { page, log };
}

export const scene = (page) => page.evaluate(() => Module.UTF8ToString(Module._qv_scene()));
export const events = (page) => page.evaluate(() => Module.UTF8ToString(Module._qv_events()).split("\n").filter(Boolean));
export const storeInt = (page, key, fallback = -1) =>
  page.evaluate((k, f) => Module.ccall("qv_store_int", "number", ["string", "number"], [k, f]), key, fallback);

// Design units (origin bottom-left, 480 x 800) to page pixels over the scaled canvas.
export async function toPage(page, [x, y]) {
  const r = await page.evaluate(() => { const b = Module.canvas.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; });
  return [r[0] + (x * r[2]) / 480, r[1] + ((800 - y) * r[3]) / 800];
}

// Waits until the game has run `n` more frames.
export const frames = (page, n) => page.evaluate((count) => new Promise((done) => {
  const target = Module._qv_frames() + count;
  (function poll() { if (Module._qv_frames() >= target) done(); else requestAnimationFrame(poll); })();
}), n);

export async function waitFor(page, name, seconds) {
  const limit = Date.now() + seconds * 1000 * 4;  // a slow software renderer gets time to spare
  const seen = await events(page);
  const before = seen.filter((e) => e === name).length;
  for (;;) {
    const now = (await events(page)).filter((e) => e === name).length;
    if (now > before) return true;
    if (Date.now() > limit) return false;
    await frames(page, 1);
  }
}

// The runner's steps as touches: taps and drags land one frame apart, as in the runner.
export async function play(page, steps) {
  const t = page.touchscreen;
  for (const step of steps) {
    if ("wait" in step) await frames(page, Math.round(step.wait * 60));
    else if ("tap" in step) {
      const [x, y] = await toPage(page, step.tap);
      await t.touchStart(x, y); await frames(page, 1);
      await t.touchEnd(); await frames(page, 1);
    } else if ("drag" in step) {
      const [from, to] = step.drag, n = step.frames ?? 10;
      const [x0, y0] = await toPage(page, from), [x1, y1] = await toPage(page, to);
      await t.touchStart(x0, y0); await frames(page, 1);
      for (let i = 1; i <= n; i++) { await t.touchMove(x0 + ((x1 - x0) * i) / n, y0 + ((y1 - y0) * i) / n); await frames(page, 1); }
      await t.touchEnd(); await frames(page, 1);
    } else if ("until" in step) {
      if (!(await waitFor(page, step.until, step.timeout ?? 60))) return `no "${step.until}"`;
    } else return `unknown step ${JSON.stringify(step)}`;
  }
  return "";
}

