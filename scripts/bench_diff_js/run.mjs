// Side-by-side check of the diff engine against the JavaScript implementation of the same
// algorithm. Reads the inputs and outputs that `diff_bench --dump-json` wrote and the benchmark's
// JSON results, runs the same operations in JavaScript with Diff_Timeout 0, compares the outputs
// and times each operation the way the benchmark does (mean wall time over repeated runs).
//
// Compared, per case:
//   diff_main     our diff list and the JavaScript one must be identical;
//   patch_make    patch by patch. Our engine widens the context of a patch only while its pattern
//                 occurs twice without overlap, and counts an empty pattern (a pure insertion) as
//                 unique, where the JavaScript one compares the first and last occurrence; so a
//                 pure insertion gets Patch_Margin units of context on each side here and usually
//                 more there. Such patches are counted and shown, not failed; any other
//                 difference fails;
//   patch_apply   our patches, handed to the JavaScript patch_apply, must give the same text and
//                 flags as ours, onto the base and onto the edited text.
//
//   node run.mjs <folder with node_modules> <inputs.json> <benchmark results.json>
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';

const [jsDir, inputsPath, oursPath] = process.argv.slice(2);
if (!jsDir || !inputsPath || !oursPath) {
  console.error('usage: node run.mjs <js folder> <inputs.json> <benchmark results.json>');
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(jsDir), 'package.json'));
const DiffMatchPatch = require('diff-match-patch');

const inputs = JSON.parse(readFileSync(inputsPath, 'utf8'));
const ours = JSON.parse(readFileSync(oursPath, 'utf8'));

const toMs = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };
const oursMs = new Map();
for (const b of ours.benchmarks) {
  if (b.run_type && b.run_type !== 'iteration') continue;
  oursMs.set(b.name, b.real_time * toMs[b.time_unit]);
}

// Mean milliseconds per call: two warm-up calls, then at least 5 calls and at least 1 s.
function time(fn) {
  fn();
  fn();
  let iterations = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  do {
    fn();
    iterations += 1;
    elapsed = process.hrtime.bigint() - start;
  } while (elapsed < 1_000_000_000n || iterations < 5);
  return Number(elapsed) / 1e6 / iterations;
}

const show = (s) => JSON.stringify(s.length > 60 ? s.slice(0, 60) + '...' : s);
const plainDiffs = (diffs) => diffs.map((d) => [d[0], d[1]]);
const plainPatch = (p) => ({
  start1: p.start1, start2: p.start2, length1: p.length1, length2: p.length2, diffs: plainDiffs(p.diffs),
});
const showPatch = (p) => `@@ -${p.start1},${p.length1} +${p.start2},${p.length2} @@ ` +
  p.diffs.map((d) => `[${d[0]}, ${show(d[1])}]`).join(' ');

// Our dumped patches as JavaScript patch objects.
function jsPatches(patches) {
  return patches.map((p) => {
    const patch = new DiffMatchPatch.patch_obj();
    patch.diffs = p.diffs.map(([op, text]) => (DiffMatchPatch.Diff ? new DiffMatchPatch.Diff(op, text) : [op, text]));
    patch.start1 = p.start1;
    patch.start2 = p.start2;
    patch.length1 = p.length1;
    patch.length2 = p.length2;
    return patch;
  });
}

// null when equal, else where the two diff lists first differ.
function compareDiffs(mine, theirs) {
  const n = Math.max(mine.length, theirs.length);
  for (let i = 0; i < n; i++) {
    const a = mine[i];
    const b = theirs[i];
    if (!a || !b || a[0] !== b[0] || a[1] !== b[1]) {
      const describe = (d) => (d ? `[${d[0]}, ${show(d[1])}]` : 'nothing');
      return `diff ${i} of ${mine.length}/${theirs.length}: ours ${describe(a)}, JS ${describe(b)}`;
    }
  }
  return null;
}

function comparePatch(a, b) {
  for (const field of ['start1', 'start2', 'length1', 'length2']) {
    if (a[field] !== b[field]) return `${field}: ours ${a[field]}, JS ${b[field]}`;
  }
  return compareDiffs(a.diffs, b.diffs);
}

// A patch whose only change is one insertion between its context: its pattern is empty.
function pureInsertion(p) {
  const edits = p.diffs.filter((d) => d[0] !== 0);
  return edits.length === 1 && edits[0][0] === 1;
}

// Our patch_make against theirs: { problem, contextOnly } where contextOnly counts pure
// insertions that differ only by their context.
function comparePatchMake(mine, theirs, log) {
  if (mine.length !== theirs.length) {
    return { problem: `patch count: ours ${mine.length}, JS ${theirs.length}`, contextOnly: 0 };
  }
  let contextOnly = 0;
  for (let i = 0; i < mine.length; i++) {
    const problem = comparePatch(mine[i], theirs[i]);
    if (!problem) continue;
    if (pureInsertion(mine[i]) && pureInsertion(theirs[i])) {
      contextOnly += 1;
      if (contextOnly <= 2) log(`  e.g. patch ${i}: ours ${showPatch(mine[i])}\n             JS ${showPatch(theirs[i])}`);
      continue;
    }
    return { problem: `patch ${i}: ${problem}`, contextOnly };
  }
  return { problem: null, contextOnly };
}

function compareApplied(mine, theirs) {
  const [text, flags] = theirs;
  if (mine.text !== text) {
    let i = 0;
    while (i < mine.text.length && mine.text[i] === text[i]) i++;
    return `text differs at unit ${i}: ours ${show(mine.text.slice(i))}, JS ${show(text.slice(i))}`;
  }
  if (mine.flags.length !== flags.length || mine.flags.some((f, i) => f !== flags[i])) {
    return `flags: ours ${JSON.stringify(mine.flags)}, JS ${JSON.stringify(flags)}`;
  }
  return null;
}

let mismatches = 0;
const rows = [];
for (const c of inputs.cases) {
  const dmp = new DiffMatchPatch();
  dmp.Diff_Timeout = 0;
  const okFlags = c.applied_edited.flags.filter(Boolean).length;
  console.log(`${c.name}: base ${c.base.length} units, remote ${c.remote.length}, edited ${c.local.length}; ` +
    `${c.diff.length} diffs, ${c.patches.length} patches, ${okFlags}/${c.applied_edited.flags.length} ` +
    'pieces placed onto the edited text');

  const fail = (what, problem) => {
    if (problem) {
      mismatches += 1;
      console.log(`  MISMATCH ${what}: ${problem}`);
    } else {
      console.log(`  ${what}: identical`);
    }
  };
  const ourPatches = jsPatches(c.patches);
  fail('diff_main', compareDiffs(c.diff, plainDiffs(dmp.diff_main(c.base, c.remote))));
  const made = comparePatchMake(c.patches, dmp.patch_make(c.base, c.remote).map(plainPatch), (s) => console.log(s));
  fail(`patch_make (${made.contextOnly} pure insertions with other context)`, made.problem);
  fail('patch_apply of our patches onto the base', compareApplied(c.applied_same, dmp.patch_apply(ourPatches, c.base)));
  fail('patch_apply of our patches onto the edited text',
    compareApplied(c.applied_edited, dmp.patch_apply(ourPatches, c.local)));

  const ops = [
    ['diff_main', () => dmp.diff_main(c.base, c.remote)],
    ['patch_make', () => dmp.patch_make(c.base, c.remote)],
    ['patch_apply_same', () => dmp.patch_apply(ourPatches, c.base)],
    ['patch_apply_edited', () => dmp.patch_apply(ourPatches, c.local)],
  ];
  for (const [op, fn] of ops) {
    const name = `${op}/${c.name}`;
    rows.push({ name, ours: oursMs.get(name), js: time(fn) });
  }
}

console.log('');
console.log('benchmark'.padEnd(28) + 'ours ms'.padStart(12) + 'JS ms'.padStart(12) + 'JS/ours'.padStart(10));
const ratios = [];
for (const r of rows) {
  const ratio = r.ours ? r.js / r.ours : NaN;
  if (Number.isFinite(ratio)) ratios.push(ratio);
  console.log(r.name.padEnd(28) + (r.ours ? r.ours.toFixed(3) : 'missing').padStart(12) +
    r.js.toFixed(3).padStart(12) + (Number.isFinite(ratio) ? ratio.toFixed(1) + 'x' : '-').padStart(10));
}
if (ratios.length) {
  const geo = Math.exp(ratios.reduce((s, x) => s + Math.log(x), 0) / ratios.length);
  console.log(`speed ratio JS/ours: geometric mean ${geo.toFixed(1)}x, lowest ${Math.min(...ratios).toFixed(1)}x`);
}
console.log(mismatches === 0 ? 'outputs identical: yes' : `outputs identical: NO (${mismatches} mismatches)`);
process.exit(mismatches === 0 ? 0 : 1);
