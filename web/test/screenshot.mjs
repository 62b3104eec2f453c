// docs/screenshot-web.png: the page after a click on 转换 with the sample,
// the untranslated lines marked and listed.
//
//   C2E_WEB_DIR=build/web node web/test/screenshot.mjs docs/screenshot-web.png
import { clickConvert, launch, openPage, serve, webDir } from './harness.mjs';

const [output] = process.argv.slice(2);
const { server, origin } = await serve(webDir());
const browser = await launch();
try {
  const page = await openPage(browser.context, origin + '/');
  await page.setViewportSize({ width: 1024, height: 600 });
  await clickConvert(page);
  await page.hover('#d2 .mark');
  await page.screenshot({ path: output });
} finally {
  await browser.close();
  server.close();
}
