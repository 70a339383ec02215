// The sign-in page: verifies a phone number with a code sent by SMS, then hands the verification token to
// the Tazra program waiting on the loopback interface. Everything the server says is shown with textContent.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const arabicDigits = "٠١٢٣٤٥٦٧٨٩";
  const easternDigits = "۰۱۲۳۴۵۶۷۸۹";
  const requestTimeoutMs = 15000;
  const defaultRetrySeconds = 60;

  const toArabic = (n) => String(n).replace(/[0-9]/g, (d) => arabicDigits[d]);
  // Players type digits in whichever script their keyboard has.
  const toLatin = (text) =>
    text.replace(/[٠-٩۰-۹]/g, (d) => {
      const i = arabicDigits.indexOf(d);
      return String(i >= 0 ? i : easternDigits.indexOf(d));
    });

  // "٣ محاولات", "محاولتان", "محاولة واحدة", "١١ محاولة": Arabic counted nouns.
  const counted = (n, one, two, few, many) => {
    if (n === 1) return one;
    if (n === 2) return two;
    if (n >= 3 && n <= 10) return toArabic(n) + " " + few;
    return toArabic(n) + " " + many;
  };
  const seconds = (n) => counted(n, "ثانية واحدة", "ثانيتين", "ثوانٍ", "ثانية");

  const messages = {
    bad_phone: "رقم الهاتف غير صحيح — اكتبه بالصيغة الدولية: علامة + ثم رمز الدولة ثم الرقم",
    too_many_attempts: "محاولات كثيرة — انتظر ١٠ دقائق ثم أعد المحاولة",
    phone_auth_disabled: "الدخول بالهاتف غير متاح حالياً",
    sms_failed: "تعذّر إرسال الرسالة النصية — أعد المحاولة بعد قليل",
    no_code: "انتهت صلاحية الرمز أو نفدت محاولاته — اطلب رمزاً جديداً",
    network: "تعذّر الاتصال بالخادم — تحقق من الإنترنت",
    unexpected: "ردّ غير متوقع من الخادم",
    bad_code: "اكتب الرمز المكوّن من ٦ أرقام كما وصلك",
    other: "حدث خطأ — أعد المحاولة",
  };

  const tooSoon = (retryIn) =>
    retryIn > 0
      ? "أرسلنا إليك رمزاً قبل قليل — أدخله، أو اطلب رمزاً جديداً بعد " + seconds(retryIn)
      : "أرسلنا إليك رمزاً قبل قليل — أدخله، أو اطلب رمزاً جديداً بعد لحظات";

  const wrongCode = (triesLeft) => {
    if (!Number.isInteger(triesLeft) || triesLeft < 0) return "الرمز غير صحيح — تحقق منه وأعد المحاولة";
    if (triesLeft === 0) return "الرمز غير صحيح — نفدت المحاولات، اطلب رمزاً جديداً";
    const left = counted(triesLeft, "محاولة واحدة", "محاولتان", "محاولات", "محاولة");
    return "الرمز غير صحيح — بقيت لك " + left;
  };

  const errorText = (answer) => {
    if (answer.error === "wrong_code") return wrongCode(answer.triesLeft);
    if (answer.error === "too_soon") return tooSoon(answer.retryIn);
    return messages[answer.error] || messages.other;
  };

  // The program's callback: only a loopback port and a state it made itself, nothing else gets through.
  const query = new URLSearchParams(location.search);
  const port = query.get("port") || "";
  const state = query.get("state") || "";
  const portOk = /^[1-9][0-9]{3,4}$/.test(port) && Number(port) >= 1024 && Number(port) <= 65535;
  const stateOk = /^[0-9a-z]{24}$/.test(state);

  const el = {
    fatal: $("fatal"),
    steps: $("steps"),
    dot1: $("step-dot-1"),
    dot2: $("step-dot-2"),
    phoneStep: $("phone-step"),
    phone: $("phone"),
    phoneError: $("phone-error"),
    send: $("send"),
    codeStep: $("code-step"),
    codePhone: $("code-phone"),
    code: $("code"),
    codeNote: $("code-note"),
    codeError: $("code-error"),
    verify: $("verify"),
    resend: $("resend"),
    resendWait: $("resend-wait"),
    changePhone: $("change-phone"),
    done: $("done"),
  };

  let phone = ""; // the number the current code was sent to
  let busy = false;
  let retryAt = 0; // when a new code may be asked for (ms)
  let retryTimer = 0;
  let waitNote = false; // the note tells how long until a new code may be asked for, and follows the clock

  const show = (box, text) => {
    if (box === el.codeNote) waitNote = false;
    box.textContent = text;
    box.hidden = !text;
  };

  const setBusy = (on, button) => {
    busy = on;
    for (const b of [el.send, el.verify, el.changePhone]) b.disabled = on;
    el.phone.disabled = on;
    el.code.disabled = on;
    if (button) button.classList.toggle("busy", on);
    updateResend();
  };

  // "+", then 6 to 15 digits, the first not 0; spaces, dashes, dots and brackets are dropped, "00" counts as "+".
  const cleanPhone = (text) => {
    let p = toLatin(text).replace(/[\s\-().\u200e\u200f]/g, "");
    if (p.startsWith("00")) p = "+" + p.slice(2);
    return /^\+[1-9][0-9]{5,14}$/.test(p) ? p : "";
  };

  async function post(path, body) {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), requestTimeoutMs);
    try {
      let response;
      try {
        response = await fetch("/tazra-auth" + path, {
          method: "POST",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify(body),
          cache: "no-store",
          credentials: "omit",
          signal: abort.signal,
        });
      } catch (e) {
        return { ok: false, error: "network" };
      }
      let answer;
      try {
        answer = await response.json();
      } catch (e) {
        return { ok: false, error: abort.signal.aborted ? "network" : "unexpected" };
      }
      if (answer === null || typeof answer !== "object" || Array.isArray(answer))
        return { ok: false, error: "unexpected" };
      if (response.status === 200 && answer.ok === true) return answer;
      return {
        ok: false,
        error: typeof answer.error === "string" ? answer.error : "",
        retryIn: Number.isInteger(answer.retryIn) ? answer.retryIn : undefined,
        triesLeft: Number.isInteger(answer.triesLeft) ? answer.triesLeft : undefined,
      };
    } finally {
      clearTimeout(timer);
    }
  }

  function updateResend() {
    const left = Math.ceil((retryAt - Date.now()) / 1000);
    if (waitNote) {
      el.codeNote.textContent = tooSoon(left);
      el.codeNote.hidden = left <= 0;
    }
    if (left > 0) {
      el.resend.hidden = true;
      show(el.resendWait, "رمز جديد بعد " + seconds(left));
      return;
    }
    waitNote = false;
    clearInterval(retryTimer);
    retryTimer = 0;
    el.resendWait.hidden = true;
    el.resend.hidden = false;
    el.resend.disabled = busy;
  }

  function waitBeforeResend(secondsLeft) {
    retryAt = Date.now() + secondsLeft * 1000;
    if (!retryTimer) retryTimer = setInterval(updateResend, 1000);
    updateResend();
  }

  function showPhoneStep() {
    el.codeStep.hidden = true;
    el.phoneStep.hidden = false;
    el.dot1.classList.add("current");
    el.dot2.classList.remove("current");
    el.phone.focus();
  }

  function showCodeStep() {
    el.codePhone.textContent = phone;
    el.phoneStep.hidden = true;
    el.codeStep.hidden = false;
    el.dot1.classList.remove("current");
    el.dot2.classList.add("current");
    el.code.value = "";
    el.code.focus();
  }

  async function sendCode(fromCodeStep) {
    if (busy) return;
    const errorBox = fromCodeStep ? el.codeError : el.phoneError;
    const number = fromCodeStep ? phone : cleanPhone(el.phone.value);
    show(el.phoneError, "");
    show(el.codeError, "");
    show(el.codeNote, "");
    if (!number) {
      show(errorBox, messages.bad_phone);
      el.phone.focus();
      return;
    }
    setBusy(true, fromCodeStep ? null : el.send);
    const answer = await post("/send-code", { phone: number });
    setBusy(false, fromCodeStep ? null : el.send);
    if (answer.ok) {
      phone = number;
      if (!fromCodeStep) showCodeStep();
      else el.code.focus();
      show(el.codeNote, fromCodeStep ? "أرسلنا رمزاً جديداً — أدخله خلال ١٠ دقائق" : "");
      waitBeforeResend(defaultRetrySeconds);
      return;
    }
    if (answer.error === "too_soon") {
      // A code went out a moment ago (this page was reopened, say): it is still good, so ask for it.
      phone = number;
      if (!fromCodeStep) showCodeStep();
      show(el.codeNote, tooSoon(answer.retryIn));
      waitNote = true;
      waitBeforeResend(answer.retryIn > 0 ? answer.retryIn : defaultRetrySeconds);
      return;
    }
    show(errorBox, errorText(answer));
    (fromCodeStep ? el.code : el.phone).focus();
  }

  async function checkCode() {
    if (busy) return;
    show(el.codeError, "");
    show(el.codeNote, "");
    const code = toLatin(el.code.value).replace(/\s/g, "");
    if (!/^[0-9]{6}$/.test(code)) {
      show(el.codeError, messages.bad_code);
      el.code.focus();
      return;
    }
    setBusy(true, el.verify);
    const answer = await post("/check-code", { phone, code });
    if (answer.ok && typeof answer.idToken === "string" && answer.idToken) {
      el.verify.classList.remove("busy");
      el.codeStep.hidden = true;
      el.steps.hidden = true;
      el.done.hidden = false;
      clearInterval(retryTimer);
      location.replace(
        "http://127.0.0.1:" + port + "/cb?state=" + state + "&idToken=" + encodeURIComponent(answer.idToken));
      return;
    }
    setBusy(false, el.verify);
    show(el.codeError, answer.ok ? messages.unexpected : errorText(answer));
    if (answer.error === "no_code" || (answer.error === "wrong_code" && answer.triesLeft === 0)) {
      waitBeforeResend(0);
    }
    el.code.select();
    el.code.focus();
  }

  if (!portOk || !stateOk) {
    el.fatal.hidden = false;
    return;
  }

  el.phone.value = cleanPhone(query.get("phone") || "") || (query.get("phone") || "").slice(0, 24);
  el.steps.hidden = false;
  el.phoneStep.addEventListener("submit", (e) => {
    e.preventDefault();
    sendCode(false);
  });
  el.codeStep.addEventListener("submit", (e) => {
    e.preventDefault();
    checkCode();
  });
  el.resend.addEventListener("click", () => sendCode(true));
  el.changePhone.addEventListener("click", () => {
    if (busy) return;
    show(el.codeError, "");
    show(el.codeNote, "");
    showPhoneStep();
  });
  el.code.addEventListener("input", () => {
    const digits = toLatin(el.code.value).replace(/[^0-9]/g, "").slice(0, 6);
    if (digits !== el.code.value) el.code.value = digits;
  });
  showPhoneStep();
})();
