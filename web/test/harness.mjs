// What the page's tests and figures share: a static server for the built
// page on the loopback address, and Debian's Chromium driven headless.
//
// Environment: C2E_WEB_DIR, the built page (build/web); C2E_CHROMIUM, the
// browser (default /usr/bin/chromium).
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Serves the files of folder on 127.0.0.1, as any static server would, and
// the pages that extra maps paths ('/blank.html') to.
export async function serve(folder, extra = {}) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = normalize(join(folder, path === '/' ? 'index.html' : path));
    let body;
    try {
      if (path in extra) body = Buffer.from(extra[path]);
      else if (!file.startsWith(folder)) throw new Error('outside');
      else body = readFileSync(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
    response.end(body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// Headless Chromium as root, with a fresh profile that is removed on close.
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'c2e-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.C2E_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1024, height: 720 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page at url (served or file://) and waits for its engine;
// returns the page.
export async function openPage(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('body[data-ready]');
  return page;
}

// Converts what d1 holds with the button and waits for the result.
export async function clickConvert(page) {
  const before = await page.evaluate(() => document.body.dataset.converted ?? '');
  await page.click('#转换钮');
  await page.waitForFunction((b) => (document.body.dataset.converted ?? '') !== b, before);
}

export const webDir = () => process.env.C2E_WEB_DIR;
