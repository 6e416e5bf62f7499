// The browser host's side in the page: the canvas that shows the frames as large as fits;
// the page's pointer, keys and scripts, queued as events until the program takes them; and
// the turns the program gives the browser. The program runs in the page's own thread, so
// the browser draws and dispatches input only while the program is suspended (Asyncify)
// in a wait or after a frame. A function that suspends is called again when the program
// resumes; what it does once is done inside Asyncify.handleSleep, which runs only the first
// time.
mergeInto(LibraryManager.library, {
  $page: {
    canvas: null,
    context: null,
    image: null, // the ImageData the frames are copied into
    events: [], // {kind, x, y, buttons, name}, oldest first; kinds as PageEventKind in page.h
    sleeper: null, // resumes a program asleep in page_wait
    timer: 0,
    // A message posted to oneself comes back within microseconds, where a timer takes at
    // least TIMER_FLOOR_US once timers nest; so a turn that should be short is a message.
    channel: null,
    TIMER_FLOOR_US: 4000,
    turnTaker: null,
    listeners: [],

    KIND: {pointer: 1, key: 2, control: 3, screenshot: 4, script: 5},
    scriptPath: '', // where a script to play is written for the program
    // The page's keys by the shared names of the PC keyboard's keys.
    KEY_NAMES: {
      'Escape': 'esc', ' ': 'space', 'Enter': 'enter', 'Tab': 'tab', 'Backspace': 'backspace',
      'ArrowUp': 'up', 'ArrowDown': 'down', 'ArrowLeft': 'left', 'ArrowRight': 'right',
      'Home': 'home', 'End': 'end', 'PageUp': 'pgup', 'PageDown': 'pgdn', 'Insert': 'insert',
      'Delete': 'delete', 'F1': 'f1', 'F2': 'f2', 'F3': 'f3', 'F4': 'f4', 'F5': 'f5', 'F6': 'f6',
      'F7': 'f7', 'F8': 'f8', 'F9': 'f9', 'F10': 'f10'
    },

    // Gives the browser a turn as short as it allows, then resumes.
    shortTurn: function(resume) {
      page.turnTaker = resume;
      page.channel.port2.postMessage(0);
    },

    endTurn: function() {
      var resume = page.turnTaker;
      page.turnTaker = null;
      if (resume) resume();
    },

    push: function(kind, x, y, buttons, name) {
      page.events.push({kind: kind, x: x, y: y, buttons: buttons, name: name});
      var sleeper = page.sleeper;
      if (sleeper) {
        page.sleeper = null;
        clearTimeout(page.timer);
        page.shortTurn(sleeper);
      }
    },

    // The canvas as large as fits in the window with the lines under it, its shape kept:
    // a whole number of device pixels a frame pixel where that fills at least most of the
    // room (FILLED_AT_LEAST), otherwise all of it, the pixels then kept crisp by the
    // canvas's nearest-neighbour scaling. Never larger than the room, however narrow.
    FILLED_AT_LEAST: 0.75,
    fit: function() {
      var canvas = page.canvas;
      var ratio = window.devicePixelRatio || 1;
      var below = canvas.parentNode.offsetHeight - canvas.offsetHeight;
      var width = document.documentElement.clientWidth;
      var height = Math.max(0, window.innerHeight - below);
      var room = Math.min(width / canvas.width, height / canvas.height);
      var whole = Math.floor(room * ratio);
      var scale = whole >= 1 && whole >= page.FILLED_AT_LEAST * room * ratio ? whole / ratio
                                                                              : room;
      canvas.style.width = (canvas.width * scale) + 'px';
      canvas.style.height = (canvas.height * scale) + 'px';
    },

    // Fits again when the device-pixel ratio changes (a zoom, another screen), which no
    // resize reports: a query of the ratio now says when it no longer holds.
    watchRatio: function() {
      if (!window.matchMedia) return;
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      query.addEventListener('change', function changed() {
        query.removeEventListener('change', changed);
        if (!page.canvas) return;
        page.fit();
        page.watchRatio();
      }, {once: true});
    },

    // The frame pixel under a pointer event, through the canvas's scale.
    pointerAt: function(event) {
      var canvas = page.canvas;
      var box = canvas.getBoundingClientRect();
      var x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
      var y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
      return [Math.min(Math.max(x, 0), canvas.width - 1),
              Math.min(Math.max(y, 0), canvas.height - 1)];
    },

    // A pointer event says where the mouse or the finger is and which buttons it holds (a
    // finger on the glass holds the left one); the program's side makes the steps. Only
    // the first finger counts.
    pointer: function(event) {
      event.preventDefault();
      if (!event.isPrimary) return;
      var at = page.pointerAt(event);
      page.push(page.KIND.pointer, at[0], at[1], event.buttons & 3, '');
    },

    pointerDown: function(event) {
      page.canvas.focus();
      page.canvas.setPointerCapture(event.pointerId);
      page.pointer(event);
    },

    // Alt and the system key stay the browser's; F12 is the screenshot.
    keyDown: function(event) {
      var key = event.key;
      var name = page.KEY_NAMES[key];
      if (key === 'F12') {
        page.push(page.KIND.screenshot, 0, 0, 0, '');
      } else if (event.altKey || event.metaKey) {
        return;
      } else if (name) {
        page.push(page.KIND.key, 0, 0, 0, name);
      } else if (event.ctrlKey) {
        if (!/^[a-zA-Z]$/.test(key)) return;
        page.push(page.KIND.control, key.toLowerCase().charCodeAt(0) - 96, 0, 0, '');
      } else if (key.length === 1 && key > ' ' && key <= '~') {
        page.push(page.KIND.key, 0, 0, 0, key);
      } else {
        return;
      }
      event.preventDefault();
    },

    // An on-page key button presses its key, named in its data-key, into the program.
    keyButton: function(event) {
      page.push(page.KIND.key, 0, 0, 0, event.currentTarget.dataset.key);
      page.canvas.focus();
    },

    // A script to play: written where the program reads it, then queued by its name.
    play: function(name, text) {
      if (!page.listeners.length) return;
      FS.writeFile(page.scriptPath, text);
      page.push(page.KIND.script, 0, 0, 0, name);
    },

    playFile: function(file) {
      file.text().then(function(text) { page.play(file.name, text); }, function(error) {
        page.status('cannot read ' + file.name + ': ' + error.message);
      });
    },

    playFromAddress: function(address) {
      fetch(address).then(function(response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.text();
      }).then(function(text) { page.play(address, text); }, function(error) {
        page.status('cannot fetch the script ' + address + ': ' + error.message);
      });
    },

    // Scripts come dropped on the page, chosen with the button, or named by ?script=URL.
    takeScripts: function() {
      var button = document.getElementById('play');
      var chooser = document.getElementById('script-file');
      if (button && chooser) {
        page.listen(button, 'click', function() { chooser.click(); });
        page.listen(chooser, 'change', function() {
          var file = chooser.files[0];
          chooser.value = '';
          if (file) page.playFile(file);
        });
      }
      page.listen(window, 'dragover', page.preventDefault);
      page.listen(window, 'drop', function(event) {
        event.preventDefault();
        var file = event.dataTransfer.files[0];
        if (file) page.playFile(file);
      });
      var address = new URLSearchParams(window.location.search).get('script');
      if (address) page.playFromAddress(address);
    },

    // While the program runs the canvas keeps the keyboard: a click elsewhere on the page
    // gives it back at once, unless the page itself has lost the focus.
    keepFocus: function() {
      setTimeout(function() {
        if (page.listeners.length && document.hasFocus()) page.canvas.focus();
      }, 0);
    },

    // A link leaves the running program only once the person says so.
    linkClick: function(event) {
      var link = event.target.closest && event.target.closest('a[href]');
      if (link && !window.confirm(Module['thisProgram'] + ' is running. Leave the page?')) {
        event.preventDefault();
      }
    },

    preventDefault: function(event) {
      event.preventDefault();
    },

    listen: function(target, type, handler, capture) {
      target.addEventListener(type, handler, !!capture);
      page.listeners.push([target, type, handler, capture]);
    },

    // Copies the RGB picture at rgb into image, whose pixels are opaque RGBA.
    copyPicture: function(rgb, image) {
      var data = image.data;
      var from = rgb;
      for (var to = 0; to < data.length; to += 4) {
        data[to] = HEAPU8[from];
        data[to + 1] = HEAPU8[from + 1];
        data[to + 2] = HEAPU8[from + 2];
        data[to + 3] = 255;
        from += 3;
      }
    },

    status: function(text) {
      var status = document.getElementById('status');
      if (!status) return;
      status.textContent = text;
    }
  },

  page_open__deps: ['$page', '$FS'],
  page_open: function(script_path) {
    var canvas = Module['canvas'];
    if (!canvas || !canvas.getContext) return 0;
    page.canvas = canvas;
    page.scriptPath = UTF8ToString(script_path);
    page.context = canvas.getContext('2d');
    page.channel = new MessageChannel();
    page.channel.port1.onmessage = page.endTurn;
    page.listen(canvas, 'pointermove', page.pointer);
    page.listen(canvas, 'pointerdown', page.pointerDown);
    page.listen(canvas, 'pointerup', page.pointer);
    page.listen(canvas, 'pointercancel', page.pointer);
    // The keys the program takes are its own wherever the page's focus is (Tab moves no
    // focus, Enter follows no link), and a right press opens no menu.
    page.listen(window, 'contextmenu', page.preventDefault);
    page.listen(window, 'keydown', page.keyDown, true);
    page.listen(canvas, 'blur', page.keepFocus);
    document.querySelectorAll('button[data-key]').forEach(function(button) {
      page.listen(button, 'click', page.keyButton);
    });
    page.listen(document, 'click', page.linkClick, true);
    page.listen(window, 'resize', page.fit);
    page.takeScripts();
    page.status('');
    page.fit();
    page.watchRatio();
    canvas.focus();
    return 1;
  },

  page_next_event__deps: ['$page'],
  page_next_event: function(x, y, buttons, name, name_bytes) {
    var event = page.events.shift();
    if (!event) return 0;
    HEAP32[x >> 2] = event.x;
    HEAP32[y >> 2] = event.y;
    HEAP32[buttons >> 2] = event.buttons;
    stringToUTF8(event.name, name, name_bytes);
    return event.kind;
  },

  page_wait__deps: ['$page'],
  page_wait: function(timeout_us) {
    return Asyncify.handleSleep(function(resume) {
      if (page.events.length || timeout_us < page.TIMER_FLOOR_US) {
        page.shortTurn(resume);
        return;
      }
      page.sleeper = resume;
      page.timer = setTimeout(function() {
        page.sleeper = null;
        resume();
      }, Math.ceil(timeout_us / 1000));
    });
  },

  page_present__deps: ['$page'],
  page_present: function(rgb, width, height, text_mode) {
    return Asyncify.handleSleep(function(resume) {
      var canvas = page.canvas;
      if (canvas.width !== width || canvas.height !== height || !page.image) {
        canvas.width = width;
        canvas.height = height;
        page.image = page.context.createImageData(width, height);
        page.fit();
      }
      page.copyPicture(rgb, page.image);
      page.context.putImageData(page.image, 0, 0);
      canvas.style.cursor = text_mode ? 'default' : 'none';
      page.shortTurn(resume);
    });
  },

  page_save_png__deps: ['$page', '$FS'],
  page_save_png: function(rgb, width, height, path) {
    return Asyncify.handleSleep(function(resume) {
      var name = UTF8ToString(path);
      var canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      var context = canvas.getContext('2d');
      var image = context.createImageData(width, height);
      page.copyPicture(rgb, image);
      context.putImageData(image, 0, 0);
      canvas.toBlob(function(blob) {
        if (!blob) {
          resume(0);
          return;
        }
        blob.arrayBuffer().then(function(bytes) {
          FS.writeFile(name, new Uint8Array(bytes));
          var link = document.createElement('a');
          link.href = URL.createObjectURL(blob);
          link.download = name.split('/').pop();
          link.click();
          // The download has long taken the picture by then.
          setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
          return 1;
        }).catch(function() { return 0; }).then(resume);
      }, 'image/png');
    });
  },

  page_close__deps: ['$page'],
  page_close: function() {
    page.listeners.forEach(function(listener) {
      listener[0].removeEventListener(listener[1], listener[2], !!listener[3]);
    });
    page.listeners = [];
    page.canvas.style.cursor = 'default';
    page.status(Module['thisProgram'] + ' has ended. Reload the page to start it again.');
  }
});
