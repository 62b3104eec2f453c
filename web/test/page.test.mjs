// The page in a real browser, against the c2e program: the same text byte
// for byte, the same marks, and the page's own edges (clipboard, download,
// opening files, the network); served by a web server and opened from the
// disk (file://) alike.
//
// Environment: C2E_WEB_DIR (the built page), C2E_CLI (the c2e program of the
// same sources), C2E_SOURCE_DIR (the repository); C2E_CHROMIUM optionally.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { clickConvert, launch, openPage, serve, webDir } from './harness.mjs';

const cli = process.env.C2E_CLI;
const golden = join(process.env.C2E_SOURCE_DIR, 'tests', 'golden');

// What c2e makes of file: its output as a string, and its notes as
// [0-based line, "REASON 'PIECE'"] pairs.
function runCli(args) {
  const run = spawnSync(cli, args, { encoding: 'utf8' });
  assert.ok(run.status === 0, `c2e ${args.join(' ')}: ${run.stderr}`);
  const notes = [];
  for (const line of run.stderr.split('\n')) {
    const note = /^[^:]*:(\d+): note: (.*)$/.exec(line);
    if (note) notes.push([Number(note[1]) - 1, note[2]]);
  }
  return { text: run.stdout, notes };
}

// The marks' notes as the program words them: "REASON 'PIECE': TEXT", TEXT
// being the line itself.
const withLine = (marks, text) => {
  const lines = text.split('\r\n');
  return marks.map(([line, note]) => [line, `${note}: ${lines[line]}`]);
};

// d2 as shown, its lines and its marks, and the list under the boxes.
const readD2 = (page) => page.evaluate(() => {
  // A run of unmarked lines ends with a "\n" of its own.
  const blocks = [...document.getElementById('d2').children].map((block) =>
    (block.classList.contains('mark') ? block.textContent : block.textContent.slice(0, -1)));
  const marks = [];
  let line = 0;
  [...document.getElementById('d2').children].forEach((block, i) => {
    if (block.classList.contains('mark')) marks.push([line, block.title]);
    line += blocks[i].split('\n').length;
  });
  return {
    text: blocks.map((block) => block.replace(/\n/g, '\r\n')).join('\r\n'),
    marks,
    listed: [...document.querySelectorAll('#notes li')].map((item) => item.textContent),
  };
});

const setSource = (page, text) =>
  page.evaluate((t) => { document.getElementById('d1').value = t; }, text);

let server;
let origin;
let browser;
const requests = [];

before(async () => {
  ({ server, origin } = await serve(webDir()));
  browser = await launch();
  browser.context.on('request', (request) => requests.push(request.url()));
  // For every origin: file:// pages have none of their own.
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write']);
});

// The two ways to open the page: what the tests of both take.
const served = () => origin + '/';
const fromDisk = () => pathToFileURL(join(webDir(), 'index.html')).href;
const openings = [['served', served], ['opened from the disk', fromDisk]];

after(async () => {
  await browser?.close();
  server?.close();
});

for (const [opened, url] of openings) {
describe(`the page ${opened} converts as the program does`, () => {
  test('the sample in d1 on load converts to the same 22 lines, with the same marks', async () => {
    const page = await openPage(browser.context, url());
    const expected = runCli([join(golden, 'sample.c')]);
    assert.equal(await page.inputValue('#d1'),
      readFileSync(join(golden, 'sample.c'), 'utf8').replace(/\r\n/g, '\n'));
    assert.equal((await readD2(page)).text, '', 'd2 is empty before a click');

    await clickConvert(page);
    const shown = await readD2(page);
    assert.equal(shown.text, expected.text);
    assert.equal(shown.text.split('\r\n').length - 1, 22);
    assert.deepEqual(withLine(shown.marks, shown.text), expected.notes);
    assert.ok(shown.marks.some(([line, note]) => line === 18 && note === "C control word 'for'"));
    assert.equal(shown.listed.length, shown.marks.length);
    assert.ok(shown.listed.includes("第 19 行 line 19: C control word 'for'"), shown.listed.join('|'));

    // Ctrl+Enter converts as the button does, the same text every time.
    await page.evaluate(() => { document.getElementById('d2').replaceChildren(); });
    const converted = await page.evaluate(() => document.body.dataset.converted);
    await page.focus('#d1');
    await page.keyboard.press('Control+Enter');
    await page.waitForFunction((c) => document.body.dataset.converted !== c, converted);
    assert.equal((await readD2(page)).text, expected.text);
    await page.close();
  });

  test('the golden files convert as c2e does, by either conversion', async () => {
    const page = await openPage(browser.context, url());
    const full = readdirSync(join(golden, 'full')).filter((name) => name.endsWith('.c'));
    assert.ok(full.length > 0);
    for (const [fullSwitch, args, files] of [
      [false, [], ['sample.c', 'scale.c']],
      [true, ['--full'], ['sample.c', ...full.map((name) => join('full', name))]],
    ]) {
      await page.setChecked('#完整转换', fullSwitch);
      for (const name of files) {
        const file = join(golden, name);
        const expected = runCli([...args, file]);
        await setSource(page, readFileSync(file, 'utf8'));
        await clickConvert(page);
        const shown = await readD2(page);
        assert.equal(shown.text, expected.text, `${args} ${name}`);
        assert.deepEqual(withLine(shown.marks, shown.text), expected.notes, `${args} ${name}`);
      }
    }
    await page.close();
  });
});

describe(`the page ${opened}: copy, download, open`, () => {
  test('copy puts d2 on the clipboard with CR LF line breaks', async () => {
    const page = await openPage(browser.context, url());
    await clickConvert(page);
    await page.click('#复制钮');
    await page.waitForFunction(() => document.getElementById('message').textContent.startsWith('已复制'));
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, runCli([join(golden, 'sample.c')]).text);
    assert.ok(copied.includes('\r\n') && !/[^\r]\n/.test(copied));
    await page.close();
  });

  test('downloads in GBK and UTF-8 hold the result byte for byte', async () => {
    const page = await openPage(browser.context, url());
    await clickConvert(page);
    const expected = runCli([join(golden, 'sample.c')]).text;
    for (const [encoding, bytes] of [
      ['gbk', execFileSync('iconv', ['-f', 'UTF-8', '-t', 'GBK'], { input: expected })],
      ['utf-8', Buffer.from(expected, 'utf8')],
    ]) {
      await page.selectOption('#编码', encoding);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#下载钮')]);
      assert.equal(download.suggestedFilename(), 'c2e.e.txt');
      const saved = readFileSync(await download.path());
      assert.deepEqual(saved, bytes, encoding);
      assert.equal(new TextDecoder(encoding).decode(saved), expected, encoding);
    }
    await page.close();
  });

  test('an opened .c file converts function by function, as c2e -m does', async () => {
    const page = await openPage(browser.context, url());
    const file = join(golden, 'files', 'whole.c');
    const expected = runCli(['-m', file]);
    const gbk = execFileSync('iconv', ['-f', 'UTF-8', '-t', 'GBK', file]);
    for (const [how, bytes] of [['picker, UTF-8', readFileSync(file)], ['dropped, GBK', gbk]]) {
      await page.evaluate(() => { document.getElementById('d2').replaceChildren(); });
      const converted = await page.evaluate(() => document.body.dataset.converted ?? '');
      if (how.startsWith('picker')) {
        await page.setInputFiles('#打开', { name: 'whole.c', mimeType: 'text/x-c', buffer: bytes });
      } else {
        await page.evaluate((data) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([new Uint8Array(data)], 'whole.c'));
          document.getElementById('d1').dispatchEvent(
            new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, [...bytes]);
      }
      await page.waitForFunction((c) => (document.body.dataset.converted ?? '') !== c, converted);
      const shown = await readD2(page);
      assert.equal(shown.text, expected.text, how);
      assert.ok(await page.isChecked('#整个文件'), how);
      const fileNotes = shown.listed.filter((item) => item.startsWith('C 文件'));
      assert.ok(fileNotes.some((item) => item.includes('not a function')), how);
    }
    await page.close();
  });
});
}

describe('the page\'s edges', () => {
  test('a GBK download refuses what GBK cannot hold, and says where', async () => {
    const page = await openPage(browser.context, served());
    await setSource(page, 'void f(float x)\n{\nx = 1; // 😀\n}');
    await clickConvert(page);
    await page.selectOption('#编码', 'gbk');
    let downloaded = false;
    page.on('download', () => { downloaded = true; });
    await page.click('#下载钮');
    assert.match(await page.textContent('#message'), /U\+1F600.*GBK cannot hold/);
    assert.equal(await page.getAttribute('#status', 'class'), 'error');
    assert.equal(downloaded, false);
    await page.close();
  });

  test('a file that is not UTF-8 or GBK text is refused with a clear message, and nothing changes', async () => {
    const page = await openPage(browser.context, served());
    await clickConvert(page);
    const d1 = await page.inputValue('#d1');
    const d2 = await readD2(page);
    for (const [name, bytes] of [
      ['binary.c', Buffer.from([0x7f, 0x45, 0x4c, 0x46, 0x00, 0x01, 0x02])],
      ['latin1.c', Buffer.from('void f() { /* caf\xe9 \xff */ }', 'latin1')],
    ]) {
      await page.setInputFiles('#打开', { name, mimeType: 'text/x-c', buffer: bytes });
      await page.waitForFunction(() => document.getElementById('status').classList.contains('error'));
      const message = await page.textContent('#message');
      assert.ok(message.includes(`Cannot open ${name}`) && message.includes('nothing was changed'), message);
      assert.equal(await page.inputValue('#d1'), d1, name);
      assert.deepEqual(await readD2(page), d2, name);
      assert.equal(await page.isChecked('#整个文件'), false, name);
      await page.evaluate(() => document.getElementById('status').classList.remove('error'));
    }
    await page.close();
  });

  test('a 1 MB conversion shows its progress, then its result', async () => {
    const page = await openPage(browser.context, served());
    // The sample's body repeated to about 1 MB, converted in full.
    const sample = readFileSync(join(golden, 'sample.c'), 'utf8');
    const head = sample.slice(0, sample.indexOf('{') + 1);
    const body = sample.slice(sample.indexOf('{') + 1, sample.lastIndexOf('}'));
    await setSource(page, head + body.repeat(Math.ceil((1 << 20) / body.length)) + '}');
    await page.check('#完整转换');
    const before = await page.evaluate(() => document.body.dataset.converted ?? '');
    await page.click('#转换钮');
    await page.waitForSelector('#progress:not([hidden])');
    assert.match(await page.textContent('#message'), /^正在转换… Converting…$/);
    await page.waitForFunction((b) => (document.body.dataset.converted ?? '') !== b, before, { timeout: 120000 });
    assert.equal(await page.isHidden('#progress'), true);
    assert.match(await page.textContent('#message'), /^已转换 Converted/);
    assert.ok((await readD2(page)).text.startsWith('.版本 2\r\n'));
    await page.close();
  });

  test('nothing is requested but the page\'s own files and blobs', () => {
    const folder = pathToFileURL(webDir()).href + '/';
    const own = ['', 'index.html', 'c2e.js'].flatMap((name) => [origin + '/' + name, folder + name]);
    assert.ok(requests.some((url) => url.startsWith('file:')), requests.join(' '));
    const elsewhere = requests.filter((url) => !own.includes(url) &&
      !url.startsWith('blob:' + origin + '/') && !url.startsWith('blob:null/') && !url.startsWith('data:'));
    assert.deepEqual(elsewhere, []);
  });
});
