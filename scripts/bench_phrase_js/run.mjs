// Times chrono.parse of the chrono-node package over the English phrases that
// `phrase_bench --dump-phrases` wrote, with the same reference moment, and prints its throughput
// next to ours (read from the benchmark's JSON results) and the ratio. Exits with 1 when ours is
// not at least 10 times as fast.
//
//   TZ=America/New_York node run.mjs <folder with node_modules> <phrases.json> <benchmark results.json>
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';

const [jsDir, phrasesPath, oursPath] = process.argv.slice(2);
if (!jsDir || !phrasesPath || !oursPath) {
  console.error('usage: node run.mjs <js folder> <phrases.json> <benchmark results.json>');
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(jsDir), 'package.json'));
const chrono = require('chrono-node');
const version = JSON.parse(readFileSync(path.join(jsDir, 'node_modules', 'chrono-node', 'package.json'), 'utf8')).version;

const input = JSON.parse(readFileSync(phrasesPath, 'utf8'));
const phrases = input.phrases;
const reference = new Date(input.referenceMs);
if (process.env.TZ !== input.timeZone) {
  console.error(`run.mjs: TZ is ${process.env.TZ}, the phrases want ${input.timeZone}`);
  process.exit(2);
}

// One pass parses every phrase once; returns how many phrases gave at least one result.
function pass() {
  let found = 0;
  for (const text of phrases) {
    if (chrono.parse(text, reference).length > 0) found += 1;
  }
  return found;
}

// Mean seconds per pass: one warm-up pass, then whole passes until at least 1 s and 3 passes.
const found = pass();
let passes = 0;
const start = process.hrtime.bigint();
let elapsed = 0n;
do {
  pass();
  passes += 1;
  elapsed = process.hrtime.bigint() - start;
} while (elapsed < 1_000_000_000n || passes < 3);
const jsPerSecond = (phrases.length * passes) / (Number(elapsed) / 1e9);

const ours = JSON.parse(readFileSync(oursPath, 'utf8'));
const rate = (name) => {
  const b = ours.benchmarks.find((x) => x.name.startsWith(name + '/') || x.name === name);
  return b ? { perSecond: b['phrases/s'], phrases: b.phrases } : null;
};
const english = rate('parse/english');
const mixed = rate('parse/mixed');
const chinese = rate('parse/chinese');

const fmt = (x) => Math.round(x).toLocaleString('en-US').padStart(12);
console.log('');
console.log(`English phrases: ${phrases.length}; chrono-node ${version} found a date in ${found} ` +
  `(${(100 * found / phrases.length).toFixed(1)}%)`);
console.log('set'.padEnd(34) + 'phrases'.padStart(8) + 'phrases/s'.padStart(12));
if (mixed) console.log('ours, mixed'.padEnd(34) + String(mixed.phrases).padStart(8) + fmt(mixed.perSecond));
if (chinese) console.log('ours, Chinese'.padEnd(34) + String(chinese.phrases).padStart(8) + fmt(chinese.perSecond));
if (english) console.log('ours, English'.padEnd(34) + String(english.phrases).padStart(8) + fmt(english.perSecond));
console.log(`chrono-node ${version}, English`.padEnd(34) + String(phrases.length).padStart(8) + fmt(jsPerSecond));
if (!english) {
  console.error('run.mjs: no parse/english result in the benchmark output');
  process.exit(1);
}
const ratio = english.perSecond / jsPerSecond;
const shown = ratio >= 1 ? ratio.toFixed(1) : ratio.toPrecision(2);
const slower = ratio < 1 ? ` (chrono-node ${(1 / ratio).toFixed(0)}x faster)` : '';
console.log(`speed ratio ours/chrono-node on the English phrases: ${shown}x${slower}; ` +
  `goal at least 10x: ${ratio >= 10 ? 'met' : 'NOT met'}`);
process.exit(ratio >= 10 ? 0 : 1);
