// The grammar, tokenized by the library VS Code itself uses (vscode-textmate
// with the Oniguruma regular expressions), on lines as authors write them.
const fs = require('fs');
const path = require('path');
const assert = require('assert');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
const onigLib = oniguruma.loadWASM(wasm.buffer).then(() => ({
  createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
  createOnigString: (s) => new oniguruma.OnigString(s),
}));

const registry = new textmate.Registry({
  onigLib,
  loadGrammar: async (scope) => {
    if (scope !== 'source.scenario') return null;
    const file = path.join(__dirname, '..', 'syntaxes', 'scenario.tmLanguage.json');
    return textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
  },
});

// Each case: a line, and the scope its pieces must carry.
const cases = [
  ['[segnali]', { '[segnali]': 'entity.name.section.scenario' }],
  ['segnale,   205800,   2, 4, 0,  0, 0,    0,  0,0,0, 0',
   { 'segnale': 'keyword.other.row.scenario', '205800': 'constant.numeric.scenario', '4': 'constant.numeric.scenario' }],
  ['pendenza, 12500, -8', { 'pendenza': 'keyword.other.row.scenario', '-8': 'constant.numeric.scenario' }],
  ['orologio,    8   10   0', { 'orologio': 'keyword.other.row.scenario', '10': 'constant.numeric.scenario' }],
  ['curvad3,   3600,   600', { 'curvad3': 'keyword.other.row.scenario', '3600': 'constant.numeric.scenario' }],
  ['ripetizione segnali 4 codici,    0,    19000', { 'ripetizione segnali 4 codici': 'keyword.other.row.scenario' }],
  ['stazione,  10000,  4,  600,  0, 0, 0,  1,1,0,  4,1,1,   45,   8,24,30, PONTE ROSSO',
   { 'stazione': 'keyword.other.row.scenario', 'PONTE ROSSO': 'string.unquoted.scenario', '45': 'constant.numeric.scenario' }],
  ['-- Valle - Colle: train 101 --', { '-- Valle - Colle: train 101 --': 'comment.line.scenario' }],
  ['Percentuale Massa Frenata, 110', { 'Percentuale Massa Frenata': 'keyword.other.row.scenario' }],
];

registry.loadGrammar('source.scenario').then((grammar) => {
  let failed = 0;
  for (const [line, expected] of cases) {
    const { tokens } = grammar.tokenizeLine(line, textmate.INITIAL);
    const pieces = tokens.map((t) => [line.substring(t.startIndex, t.endIndex).trim(), t.scopes]);
    for (const [piece, scope] of Object.entries(expected)) {
      const token = pieces.find(([text, scopes]) => text === piece && scopes.includes(scope));
      try {
        assert.ok(token, `"${piece}" in "${line}" is ${scope}; got ${JSON.stringify(pieces)}`);
        console.log(`ok    ${piece} : ${scope}`);
      } catch (e) {
        failed++;
        console.log(`FAIL  ${e.message}`);
      }
    }
  }
  process.exit(failed ? 1 : 0);
}, (e) => {
  console.log(`FAIL  ${e}`);
  process.exit(1);
});
