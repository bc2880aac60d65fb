// Every committed model passes the Khronos glTF validator with no errors (warnings and notes are
// printed, not failed). The validator comes from npm into the web cache (tools/setup-web.sh,
// which tools/setup.sh --tests runs), as the browser test's packages do.
import { createRequire } from 'node:module';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const content = process.argv[2] || resolve(here, '..', '..', 'content');
const cache = process.env.ROADMERE_WEB_CACHE ||
  join(process.env.XDG_CACHE_HOME || join(homedir(), '.cache'), 'roadmere-web');
const modules = join(cache, 'node', 'node_modules');
if (!existsSync(join(modules, 'gltf-validator'))) {
  console.error(`gltf-validator is not in ${modules}: run tools/setup.sh --tests`);
  process.exit(1);
}
const validator = createRequire(join(modules, 'noop.js'))('gltf-validator');

function models(dir) {
  const out = [];
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) out.push(...models(p));
    else if (e.name.endsWith('.glb') || e.name.endsWith('.gltf')) out.push(p);
  }
  return out;
}

const files = models(content);
if (files.length === 0) {
  console.error(`no models under ${content}`);
  process.exit(1);
}
let failed = 0;
for (const file of files) {
  const report = await validator.validateBytes(new Uint8Array(readFileSync(file)), { maxIssues: 50 });
  const { numErrors, numWarnings, numInfos } = report.issues;
  console.log(`${file.slice(content.length + 1)}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} notes`);
  for (const m of report.issues.messages)
    if (m.severity <= 1) console.log(`  ${m.severity === 0 ? 'error' : 'warning'} ${m.code} at ${m.pointer}: ${m.message}`);
  if (numErrors > 0) failed += 1;
}
if (failed) {
  console.error(`${failed} of ${files.length} models have errors`);
  process.exit(1);
}
console.log(`${files.length} models valid`);
