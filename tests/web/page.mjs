// What the browser tests do with the page: read what it shows (paperdoor_describe_ui), wait for a
// control or a text, touch through the browser's own touch input, and win a level of the plain
// layout (levels 1 and 2) by touch.
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export const ui = (page) =>
  page.evaluate(() => (window.Module && Module.paperdoorFrames ? JSON.parse(Module.UTF8ToString(Module._paperdoor_describe_ui())) : { elements: [] }));

export async function find(page, name, { tappable = true, timeout = 15000 } = {}) {
  const until = Date.now() + timeout;
  for (;;) {
    const e = (await ui(page)).elements.find((x) => x.name === name && (!tappable || x.tap));
    if (e) return e;
    if (Date.now() > until) throw new Error(`no ${tappable ? 'tappable ' : ''}${name} on screen`);
    await sleep(50);
  }
}

export async function waitForText(page, name, pattern, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const e = (await ui(page)).elements.find((x) => x.name === name && pattern.test(x.text || ''));
    if (e) return e.text;
    if (Date.now() > until) return null;
    await sleep(50);
  }
}

// Where a finger lands on a control: as near its middle as reaches it.
export const centre = (e) => (e.tap ? { x: e.tap[0], y: e.tap[1] } : { x: e.x + e.w / 2, y: e.y + e.h / 2 });

export const prefs = (page) => page.evaluate(() => localStorage.getItem('paperdoor.prefs') || '');
export const pref = (text, key) => {
  const m = new RegExp(`^${key} (-?\\d+)$`, 'm').exec(text);
  return m ? Number(m[1]) : 0;
};

// Touches through the browser's own touch input (CDP), several fingers at once. Each event
// carries the fingers down now; the browser presses, moves and lifts by the difference.
export class Fingers {
  constructor(page) {
    this.page = page;
    this.down = new Map();
    this.cdp = null;
  }
  async send(type) {
    this.cdp ||= await this.page.context().newCDPSession(this.page);
    const touchPoints = [...this.down.entries()].map(([id, p]) => ({ x: p.x, y: p.y, id }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }
  async press(id, p) {
    this.down.set(id, p);
    await this.send('touchStart');
  }
  // Lifts one finger. Chromium's touchEnd lifts the points it names and keeps the rest down
  // (a touchMove that leaves a finger out does not lift it: that finger stays down until the
  // last one lifts, and a test written that way sees a held control that no player holds).
  async release(id) {
    const p = this.down.get(id);
    if (!p) return;
    this.down.delete(id);
    this.cdp ||= await this.page.context().newCDPSession(this.page);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ x: p.x, y: p.y, id }] });
  }
  async tap(p, hold = 60) {
    await this.press(99, p);
    await sleep(hold);
    await this.release(99);
  }
}

// One try at the level now shown (1 or 2: the plain layout), won with touches on the on-screen
// controls only, until the stored level passes it or `until` (ms since the epoch); true when won.
// Run right and jump the first pit, stop under the paper and jump straight up for it (the
// door opens), then run on and jump the second pit into the exit. Touches are timed by where
// the character and the paper are, as a player would time them by eye. A touch lands a frame
// or more after it is sent, and the character runs on 0.16 units a physics step meanwhile
// (one or two steps at 60 fps, many more on slow frames), so each is sent early in its
// window: the first pit is cleared by a jump from x -15 to -11.1 (the ledge's end), the
// second by one from 2.0 to 4.8; a jump straight up takes the paper from about 0.85 either
// side of it, so the finger leaves Right 0.7 short of the paper, and where the character
// still stopped out of reach, short touches on Left or Right bring it back under it. (Aimed
// at fixed points with no second look, the test won only where frames were slow enough to
// carry the character on into reach of the paper.) A try that ends on a spike (the level
// resets, with the paper somewhere else) returns false: play it again from a fresh start.
// `withPaper` runs once the paper rides on the character (a screenshot, say).
export async function playPlainLevel(page, fingers, until, withPaper = async () => {}) {
  const debug = (...a) => process.env.PAPERDOOR_WEB_DEBUG && console.log(...a);
  const level = pref(await prefs(page), 'levels') || 1;
  const playerX = () => page.evaluate(() => Module._paperdoor_player_x());
  class Spiked extends Error {}
  const right = centre(await find(page, 'Right'));
  const left = centre(await find(page, 'Left'));
  const jump = centre(await find(page, 'JumpButton'));
  let last = -Infinity;
  const watch = async () => {
    const x = await playerX();
    if (x < last - 3) throw new Spiked();
    last = x;
    return x;
  };
  const reach = async (x) => {
    while (!((await watch()) >= x) && Date.now() < until) await sleep(4);
  };
  const settle = async () => {
    for (let a = await watch(), b = NaN; a !== b && Date.now() < until; await sleep(150)) [b, a] = [a, await watch()];
  };
  // Short touches toward x until the character stands within `near` of it: each lasts
  // until the character starts to move.
  const stepTo = async (x, near) => {
    for (let n = 0; n < 10 && Math.abs(x - last) > near && Date.now() < until; n++) {
      const from = last;
      debug('step from', from, 'toward', x);
      await fingers.press(1, x > from ? right : left);
      while (Math.abs((await watch()) - from) < 0.01 && Date.now() < until) await sleep(4);
      await fingers.release(1);
      await settle();
    }
  };
  const jumpOnce = async () => {
    debug('jump at', last);
    await fingers.press(2, jump);
    await sleep(80);
    await fingers.release(2);
  };
  try {
    await fingers.press(1, right);
    await reach(-13.3);
    await jumpOnce();
    const paper = (await ui(page)).paper;
    if (!paper) throw new Error(`no paper in level ${level}`);
    await reach(paper[0] - 0.7);
    await fingers.release(1);
    await settle();
    debug('stopped at', last, 'paper at', paper[0]);
    await stepTo(paper[0], 0.7);
    await jumpOnce();
    await sleep(1500);
    await withPaper();
    await fingers.press(1, right);
    await reach(2.4);
    await jumpOnce();
    while (Date.now() < until && pref(await prefs(page), 'levels') <= level) {
      await watch();
      await sleep(20);
    }
  } catch (e) {
    if (!(e instanceof Spiked)) throw e;
    debug('a spike');
  } finally {
    for (const id of [...fingers.down.keys()]) await fingers.release(id);
  }
  return pref(await prefs(page), 'levels') > level;
}
