// The runner's own environment variables (TREMOR_FONT, TREMOR_SCENES, TREMOR_LANG, ...) reach the
// game as in the desktop build.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) {
    if (name.indexOf('TREMOR_') === 0 || name === 'TZ') ENV[name] = process.env[name];
  }
});
