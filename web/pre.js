// Runs inside the module before main: where the assets and the store live in the browser, the
// store's IndexedDB copy, and sound that starts on the first touch.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  ENV["QV_ASSETS"] = "/assets";
  ENV["XDG_DATA_HOME"] = "/data";
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("qv-store");
  // A missing or unreadable browser store starts empty, as a missing store does on the desktop.
  FS.syncfs(true, function (err) {
    if (err) console.log("settings store: cannot read the browser's copy (" + err + "); starting without it");
    removeRunDependency("qv-store");
  });
});

// Each saved change is copied to IndexedDB; changes made while a copy runs go in one more copy.
Module["qvStoreFlushes"] = 0;
(function () {
  var running = false, again = false;
  Module["qvFlushStore"] = function () {
    if (running) { again = true; return; }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.log("settings store: cannot save to the browser (" + err + ")");
      else Module["qvStoreFlushes"]++;
      if (again) { again = false; Module["qvFlushStore"](); }
    });
  };
})();

if (typeof document !== "undefined") {
  // Browsers start sound only after a gesture: resume SDL's audio context on the first one.
  var qvResumeAudio = function () {
    var sdl = Module["SDL2"];
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") sdl.audioContext.resume();
  };
  ["touchstart", "touchend", "mousedown", "keydown"].forEach(function (t) {
    document.addEventListener(t, qvResumeAudio, true);
  });
}
