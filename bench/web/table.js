// The figures of one bench/web/run.sh, gathered: min / median / max of the
// runs of each, with the goal beside it, as a table and then as JSON lines.
//   node bench/web/table.js FIGURES.jsonl
'use strict';
const fs = require('fs');

// What each figure is, in which unit, and the goal it is held to (none: shown for comparison).
const known = {
  download_kb: { what: 'download, gzip -9', unit: 'KB', goal: (v) => (v === 'all' ? '<= 500' : '') },
  first_picture_ms: {
    what: 'first complete picture', unit: 'ms',
    goal: (v) => ({ loopback: '<= 150', 'slow-phone': '<= 1200' })[v] || '',
  },
  matches_per_second: { what: 'headless matches', unit: '/s', goal: () => '' },
  node_to_native: { what: 'node / native matches', unit: 'x', goal: () => '>= 0.5' },
  cpu_percent: { what: 'CPU waiting for a roll', unit: '% core', goal: (v) => (v === 'browser' ? '<= 5' : '') },
};

const rows = new Map();
for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\n')) {
  if (!line.trim()) continue;
  const f = JSON.parse(line);
  const variant = f.file || f.network || f.program || '';
  const key = f.figure + '\t' + variant;
  if (!rows.has(key)) rows.set(key, { figure: f.figure, variant, values: [] });
  rows.get(key).values.push(f.value);
}

const summary = [];
for (const r of rows.values()) {
  const v = r.values.slice().sort((a, b) => a - b);
  const k = known[r.figure] || { what: r.figure, unit: '', goal: () => '' };
  summary.push({
    figure: r.figure, variant: r.variant, what: k.what, unit: k.unit, runs: v.length,
    min: v[0], median: v.length % 2 ? v[(v.length - 1) / 2] : +((v[v.length / 2 - 1] + v[v.length / 2]) / 2).toFixed(3),
    max: v[v.length - 1], goal: k.goal(r.variant),
  });
}

const head = ['figure', 'of', 'min', 'median', 'max', 'unit', 'runs', 'goal'];
const cells = summary.map((s) => [s.what, s.variant, s.min, s.median, s.max, s.unit, s.runs, s.goal].map(String));
const width = head.map((h, i) => Math.max(h.length, ...cells.map((c) => c[i].length)));
const line = (c) => c.map((x, i) => (i >= 2 && i <= 4 ? x.padStart(width[i]) : x.padEnd(width[i]))).join('  ').trimEnd();
console.log(line(head));
console.log(width.map((w) => '-'.repeat(w)).join('  '));
for (const c of cells) console.log(line(c));
console.log();
for (const s of summary) console.log(JSON.stringify(s));
