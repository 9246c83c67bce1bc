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
