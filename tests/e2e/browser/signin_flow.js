#!/usr/bin/env node
// Walks the account service's sign-in page in the system chromium the way a player would: the phone
// number, "send the code", the code read from the SMS outbox, "verify", and the hand-over to the program's
// callback on the loopback interface.
//
//   node signin_flow.js URL OUTBOX [SHOTS] [--cert PEM] [--phone +222...] [--wrong-first] [--expect-invalid]
//                        [--expect-send-error] [--desktop-first]
//
// --cert: the server's certificate; only that one certificate is trusted (by its public key), the
//   browser's certificate checks stay on for everything else.
// --wrong-first: type a wrong code first and require the page's wrong-code message before the right one.
// --expect-invalid: the page must show its invalid-link error and offer nothing to type.
// --expect-send-error: sending the code must fail; the page's message is printed.
// --desktop-first: the page opens at desktop size rather than phone size.
// SHOTS: a folder for screenshots of each step at phone and desktop sizes (the moment between the
//   verification and the hand-over only at the size the page opened with).
// Prints "CALLBACK <url>", "INVALID <text>" or "SEND_ERROR <text>" on success; any failure exits with status 1.
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const chromium = process.env.TAZRA_CHROMIUM || "/usr/bin/chromium";
const stepTimeoutMs = 20000;
const sizes = [
  { width: 412, height: 860 },
  { width: 1280, height: 720 },
];

function parseArgs(argv) {
  const opts = { positional: [], cert: "", phone: "+22236000001", wrongFirst: false, expectInvalid: false };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === "--cert") opts.cert = argv[++i] || "";
    else if (a === "--phone") opts.phone = argv[++i] || "";
    else if (a === "--wrong-first") opts.wrongFirst = true;
    else if (a === "--expect-invalid") opts.expectInvalid = true;
    else if (a === "--expect-send-error") opts.expectSendError = true;
    else if (a === "--desktop-first") sizes.reverse();
    else if (a.startsWith("--")) throw new Error("unknown option " + a);
    else opts.positional.push(a);
  }
  [opts.url, opts.outbox, opts.shots] = opts.positional;
  if (!opts.url || !opts.outbox) throw new Error("usage: signin_flow.js URL OUTBOX [SHOTS] [options]");
  return opts;
}

// base64 of the SHA-256 of the certificate's SubjectPublicKeyInfo, the form chromium's pin list takes.
function spkiHash(pemFile) {
  const cert = new crypto.X509Certificate(fs.readFileSync(pemFile));
  const der = cert.publicKey.export({ type: "spki", format: "der" });
  return crypto.createHash("sha256").update(der).digest("base64");
}

function outboxLines(file) {
  let text = "";
  try {
    text = fs.readFileSync(file, "utf8");
  } catch (e) {
    return [];
  }
  return text.split("\n").filter((l) => l.trim() !== "");
}

// The code of the first message to `phone` appended after the first `seen` lines.
async function waitForCode(file, seen, phone) {
  const end = Date.now() + stepTimeoutMs;
  while (Date.now() < end) {
    for (const line of outboxLines(file).slice(seen)) {
      const sms = JSON.parse(line);
      const m = /([0-9]{6})/.exec(String(sms.text || ""));
      if (sms.to === phone && m) return m[1];
    }
    await new Promise((r) => setTimeout(r, 150));
  }
  throw new Error("no SMS to " + phone + " in " + file);
}

async function visibleText(page, selector) {
  return page.$eval(selector, (e) => (e.hidden || e.offsetParent === null ? null : e.textContent.trim()));
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tazra-chromium-"));
  const args = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--lang=ar",
  ];
  if (opts.cert) args.push("--ignore-certificate-errors-spki-list=" + spkiHash(opts.cert));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args,
    defaultViewport: sizes[0],
    timeout: 60000,
  });
  let shotIndex = 0;
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(stepTimeoutMs);
    page.on("console", (m) => console.error("page:", m.type(), m.text()));
    page.on("pageerror", (e) => console.error("page error:", e.message));

    // Straight through the DevTools protocol: puppeteer's own viewport change waits on the page, which
    // cannot answer while the hand-over to the callback is held back.
    const cdp = await page.createCDPSession();
    const resize = (size) =>
      cdp.send("Emulation.setDeviceMetricsOverride", { ...size, deviceScaleFactor: 1, mobile: false });
    // `onlyFirst`: while the hand-over is held, the browser paints no other size, so only the first is taken.
    const shot = async (name, onlyFirst = false) => {
      if (!opts.shots) return;
      fs.mkdirSync(opts.shots, { recursive: true });
      ++shotIndex;
      for (const size of onlyFirst ? sizes.slice(0, 1) : sizes) {
        await resize(size);
        const { data } = await cdp.send("Page.captureScreenshot", { format: "png" });
        const file = `${String(shotIndex).padStart(2, "0")}-${name}-${size.width}x${size.height}.png`;
        fs.writeFileSync(path.join(opts.shots, file), Buffer.from(data, "base64"));
      }
      await resize(sizes[0]);
    };

    // With screenshots wanted, the hand-over is held back a moment so the page's last word can be seen.
    let releaseCallback = null;
    if (opts.shots) {
      await page.setRequestInterception(true);
      page.on("request", (request) => {
        if (request.isInterceptResolutionHandled()) return;
        if (request.isNavigationRequest() && /^http:\/\/127\.0\.0\.1:[0-9]+\/cb\?/.test(request.url()))
          releaseCallback = () => request.continue();
        else request.continue();
      });
    }

    const response = await page.goto(opts.url, { waitUntil: "load" });
    if (!response || response.status() !== 200) throw new Error("page answered " + (response && response.status()));
    await page.evaluate(() => document.fonts.ready);

    if (opts.expectInvalid) {
      await page.waitForSelector("#fatal", { visible: true });
      await shot("invalid");
      for (const s of ["#phone-step", "#code-step", "#done"])
        if ((await visibleText(page, s)) !== null) throw new Error(s + " shows on an invalid link");
      console.log("INVALID " + (await visibleText(page, "#fatal")).replace(/\s+/g, " "));
      return;
    }

    await page.waitForSelector("#phone", { visible: true });
    if (!(await page.$eval("#phone", (e) => e.value))) await page.type("#phone", opts.phone);
    await shot("phone");

    const seen = outboxLines(opts.outbox).length;
    await page.click("#send");
    if (opts.expectSendError) {
      await page.waitForSelector("#phone-error", { visible: true });
      await shot("send-error");
      console.log("SEND_ERROR " + (await visibleText(page, "#phone-error")));
      return;
    }
    await page.waitForSelector("#code", { visible: true });
    const phone = await page.$eval("#code-phone", (e) => e.textContent);
    const code = await waitForCode(opts.outbox, seen, phone);
    await shot("code");

    if (opts.wrongFirst) {
      const wrong = code.slice(0, 5) + String((Number(code[5]) + 1) % 10);
      await page.type("#code", wrong);
      await page.click("#verify");
      await page.waitForSelector("#code-error", { visible: true });
      const said = await visibleText(page, "#code-error");
      if (!said.includes("الرمز غير صحيح")) throw new Error("unexpected message after a wrong code: " + said);
      console.error("wrong code answered: " + said);
      await shot("wrong-code");
      await page.$eval("#code", (e) => (e.value = ""));
    }

    await page.type("#code", code);
    await shot("code-typed");
    const navigated = page.waitForNavigation({ waitUntil: "load", timeout: stepTimeoutMs });
    await page.click("#verify");
    if (opts.shots) {
      const end = Date.now() + stepTimeoutMs;
      while (!releaseCallback && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
      await shot("verified", true);
      if (releaseCallback) releaseCallback();
    }
    await navigated;
    const url = new URL(page.url());
    if (url.hostname !== "127.0.0.1" || url.pathname !== "/cb") throw new Error("ended on " + page.url());
    await shot("callback");
    console.log("CALLBACK " + page.url());
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error("signin_flow:", e && e.stack ? e.stack : e);
  process.exit(1);
});
