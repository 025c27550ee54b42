// vexlo-table's WebAssembly build (the page's, linked for node) over a list
// of runs: each line of the list is a JSON array [input file, output file,
// argument...]; the input is the run's standard input, its standard output
// goes to the output file. Exit status: the number of runs that failed.
'use strict';
const fs = require('fs');
const createVexloModule = require(process.argv[2]);
const runs = fs.readFileSync(process.argv[3], 'utf8').split('\n').filter((l) => l !== '').map(JSON.parse);

let input = new Uint8Array(0);
let at = 0;
let out = [];
createVexloModule({
  vexloWrite: (fd, bytes) => { if (fd === 1) out.push(Buffer.from(bytes)); else process.stderr.write(bytes); },
  vexloRead: (fd, size) => {
    const part = fd === 0 ? input.subarray(at, at + size) : new Uint8Array(0);
    at += part.length;
    return part;
  },
}).then((m) => {
  let failed = 0;
  for (const [inputPath, outputPath, ...args] of runs) {
    input = new Uint8Array(fs.readFileSync(inputPath));
    at = 0;
    out = [];
    const block = Buffer.from(args.map((a) => a + '\0').join(''));
    const p = m._malloc(block.length);
    m.HEAPU8.set(block, p);
    const status = m._vexlo_table(p, args.length);
    m._free(p);
    fs.writeFileSync(outputPath, Buffer.concat(out));
    if (status !== 0) failed++;
  }
  process.exitCode = failed;
});
