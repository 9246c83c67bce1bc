# Thin wrapper over CMake. `make play` builds and starts the game; `make test` builds and runs
# every test suite (normal build, the sanitizer build, then the browser build's tests).
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build play test test-fast test-asan test-clang bench clean assets soak web serve-web test-web

deps:
	bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/bin/quorvelle

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DQV_SANITIZE=ON -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

test-asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -LE render

test: test-fast test-asan test-web

# The sanitizer suite built with clang, whose UBSan also catches out-of-range float-to-integer
# conversions. Not part of `make test` (it adds about six minutes); the generated pictures and
# sounds are compared with the committed gcc-built ones, so those two checks are left out here.
CLANG_BUILD ?= build-clang
$(CLANG_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -G Ninja -DQV_SANITIZE=ON -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)

test-clang: $(CLANG_BUILD)/build.ninja
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -LE render -E AssetRegen

# Random shots on every level with the sanitizer build, for SOAK_MINUTES (default 10) with
# SOAK_JOBS runs at once (default 4); prints runs, shots, wins, defeats and findings, and keeps
# each finding's script and log in soak-findings/. Not part of `make test`.
soak: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) --target quorvelle -j $(JOBS)
	python3 scripts/soak.py --game $(ASAN_BUILD)/bin/quorvelle --minutes $(or $(SOAK_MINUTES),10) --jobs $(or $(SOAK_JOBS),4)

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD)

# Regenerates every picture, sprite sheet, particle, tileset and sound (same bytes every run),
# the manifest and the contact sheets in docs/art/.
ASSET_BUILD ?= build-assets
assets:
	cmake -S . -B $(ASSET_BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(ASSET_BUILD) --target assetgen sfx -j $(JOBS)
	bash tools/assetgen/copy_fonts.sh
	$(ASSET_BUILD)/bin/assetgen --root .
	$(ASSET_BUILD)/bin/sfx --out assets

# Rewrites the level maps assets/maps/Game6_newmaps1_<n>.tmx from their recipes in
# levels/recipes/ (same bytes every run); `make levels PREVIEW=DIR` also renders pictures of them.
.PHONY: levels
levels:
	python3 tools/levelgen/levelgen.py $(if $(PREVIEW),--preview $(PREVIEW))

# Pictures of the levels: docs/levels/level_<nnn>.png for every map in assets/maps and
# docs/levels/contact_sheet.png, drawn offscreen with no display (docs/levels-pictures.md);
# LEVEL_JOBS (default 4) runs of the game at once.
.PHONY: level-pictures
level-pictures: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target quorvelle levelshots -j $(JOBS)
	$(BUILD)/bin/levelshots --game $(BUILD)/bin/quorvelle --assets assets --out docs/levels --jobs $(or $(LEVEL_JOBS),4)

# Pictures of the world map, drawn offscreen with no display: docs/art/map_pages.png (the ten
# island pages in focus, the player on each page's first level) and docs/art/map_swipe.png (a
# page move caught half-way); see docs/art/README.md.
.PHONY: map-pictures
map-pictures: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target quorvelle levelshots -j $(JOBS)
	$(BUILD)/bin/levelshots --map-pages --game $(BUILD)/bin/quorvelle --assets assets --out docs/art --jobs $(or $(LEVEL_JOBS),4)

# The browser build (docs/web.md): Debian's emscripten, the C libraries built once from their
# Debian source packages into ~/.cache/quorvelle-wasm. The page and module land in build-web/bin/.
WEB_BUILD ?= build-web
WEB_PORT ?= 8480
export NODE_PATH ?= /usr/share/nodejs
WASM_CACHE ?= $(or $(QV_WASM_CACHE),$(HOME)/.cache/quorvelle-wasm)

# The libraries are checked first (seconds when cached); a new Debian version rebuilds that one
# library and gives a new sysroot, which the configure step picks up.
web:
	bash scripts/install-web-deps.sh
	emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF \
	  -DQV_WASM_SYSROOT=$$(cat $(WASM_CACHE)/sysroot) $(WEB_CMAKE_FLAGS) >/dev/null
	cmake --build $(WEB_BUILD) --target quorvelle quorvelle_node -j $(JOBS)

# Headless Chromium through puppeteer-core (pinned in tests/web/package-lock.json) plays the
# page; the desktop offscreen frame of the same moment comes from the normal build.
tests/web/node_modules/.package-lock.json: tests/web/package-lock.json
	cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund

test-web: web build tests/web/node_modules/.package-lock.json
	node tests/web/levels.mjs --wasm $(WEB_BUILD)/bin/quorvelle_node.js --native $(BUILD)/bin/quorvelle --jobs $(JOBS)
	node tests/web/run.mjs --web $(WEB_BUILD)/bin --native $(BUILD)/bin/quorvelle

serve-web: web
	@echo "serving http://127.0.0.1:$(WEB_PORT)/ (WEB_HOST=0.0.0.0 for a phone on this network)"
	python3 -m http.server $(WEB_PORT) --bind $(or $(WEB_HOST),127.0.0.1) --directory $(WEB_BUILD)/bin
