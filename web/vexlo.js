// The page: vexlo-table (vexlo-wasm.js) run on the form's options, its bytes
// shown as a table, a plot and a CSV download, the options kept in the URL.
// A weather file given to the page is read as --weather=- reads standard
// input: its ET table and a plot of its ET columns. window.vexlo.csv(options)
// gives a script the same bytes as text.
(function () {
  'use strict';

  var streams = { 1: [], 2: [] };
  var input = { bytes: new Uint8Array(0), at: 0 };
  var wasm = null;
  var decoder = new TextDecoder();
  var encoder = new TextEncoder();

  // The fields, by id, that the options and the URL are made of.
  var textFields = ['latitude', 'year', 'dates', 'longitude', 'period', 'utc-offset', 'elevation', 'et',
                    'rename', 'input-units', 'wind-height'];
  var choiceFields = { declination: 'cooper', units: 'MJ', polar: 'clip' };
  var boxFields = ['hourly', 'estimate'];
  var hourFields = ['longitude', 'period', 'utc-offset'];
  // What a weather file's table takes from the form, and what it does not.
  var weatherFields = ['elevation', 'et', 'rename', 'input-units', 'wind-height', 'estimate',
                       'weather-close'];
  var yearFields = ['year', 'dates', 'declination', 'units', 'polar', 'hourly', 'period'];
  var weather = null;  // the file given to the page: its name and bytes
  var unitNames = { MJ: 'MJ m⁻² day⁻¹', W: 'W m⁻²', mm: 'mm day⁻¹' };

  function joined(chunks) {
    var size = 0;
    chunks.forEach(function (c) { size += c.length; });
    var all = new Uint8Array(size);
    var at = 0;
    chunks.forEach(function (c) { all.set(c, at); at += c.length; });
    return all;
  }

  // vexlo-table's arguments for an options object named as its options:
  // true gives --name, a value --name=value, false or null nothing; the
  // latitudes come last, as given.
  function argumentsOf(options) {
    var args = [];
    Object.keys(options).forEach(function (name) {
      var value = options[name];
      if (name === 'latitudes' || name === 'jobs' || value === false || value === null ||
          value === undefined) return;
      args.push(value === true ? '--' + name : '--' + name + '=' + String(value));
    });
    args.push('--jobs=1');
    (options.latitudes || []).forEach(function (latitude) { args.push(String(latitude)); });
    return args;
  }

  // One run of the command, with `stdin` (text or bytes; none: empty) as
  // its standard input: its exit status, standard output as bytes and text,
  // and standard error as text.
  function run(options, stdin) {
    if (!wasm) throw new Error('vexlo is still loading');
    input = { bytes: typeof stdin === 'string' ? encoder.encode(stdin) : stdin || new Uint8Array(0), at: 0 };
    var args = argumentsOf(options);
    var parts = args.map(function (a) { return encoder.encode(a + '\0'); });
    var block = joined(parts);
    var at = wasm._malloc(block.length || 1);
    wasm.HEAPU8.set(block, at);
    streams[1] = [];
    streams[2] = [];
    var status;
    try {
      status = wasm._vexlo_table(at, args.length);
    } finally {
      wasm._free(at);
    }
    var bytes = joined(streams[1]);
    var result = {
      status: status,
      bytes: bytes,
      stdout: decoder.decode(bytes),
      stderr: decoder.decode(joined(streams[2])),
      args: args
    };
    streams[1] = [];
    streams[2] = [];
    input = { bytes: new Uint8Array(0), at: 0 };
    return result;
  }

  function csv(options, stdin) {
    var r = run(options, stdin);
    if (r.status !== 0) throw new Error(r.stderr.replace(/\n$/, ''));
    return r.stdout;
  }

  var $ = function (id) { return document.getElementById(id); };

  // The form as options for a weather file's table: the station from the
  // latitude, longitude and elevation fields, the file as standard input.
  function weatherOptions() {
    var o = { weather: '-', latitude: $('latitude').value };
    if ($('longitude').value !== '') o.longitude = $('longitude').value;
    if ($('elevation').value !== '') o.elevation = $('elevation').value;
    if ($('utc-offset').value !== '') o['utc-offset'] = $('utc-offset').value;
    ['et', 'rename', 'input-units', 'wind-height'].forEach(function (id) {
      if ($(id).value !== '') o[id] = $(id).value;
    });
    if ($('estimate').checked) o.estimate = true;
    return o;
  }

  // The form as options, only those not at their default.
  function formOptions() {
    if (weather) return weatherOptions();
    var o = {};
    var hourly = $('hourly').checked;
    if ($('year').value !== '') o.year = $('year').value;
    if ($('dates').value !== '') o.dates = $('dates').value;
    Object.keys(choiceFields).forEach(function (name) {
      if ($(name).value !== choiceFields[name]) o[name] = $(name).value;
    });
    if (hourly) {
      o.hourly = true;
      if ($('longitude').value !== '') o.longitude = $('longitude').value;
      if ($('period').value !== '' && $('period').value !== '60') o.period = $('period').value;
      if ($('utc-offset').value !== '') o['utc-offset'] = $('utc-offset').value;
    }
    o.latitudes = [$('latitude').value];
    return o;
  }

  // The view in the URL: the fields that differ from their defaults.
  function viewQuery() {
    var q = new URLSearchParams();
    textFields.forEach(function (id) {
      var field = $(id);
      if (field.value !== field.defaultValue) q.set(id, field.value);
    });
    Object.keys(choiceFields).forEach(function (id) {
      if ($(id).value !== choiceFields[id]) q.set(id, $(id).value);
    });
    boxFields.forEach(function (id) { if ($(id).checked) q.set(id, '1'); });
    return q.toString();
  }

  // The URL's view; a field it does not name is at its default.
  function readView() {
    var text = location.hash.replace(/^#/, '') || location.search.replace(/^\?/, '');
    var q = new URLSearchParams(text);
    textFields.forEach(function (id) { $(id).value = q.has(id) ? q.get(id) : $(id).defaultValue; });
    Object.keys(choiceFields).forEach(function (id) {
      $(id).value = q.has(id) ? q.get(id) : choiceFields[id];
    });
    boxFields.forEach(function (id) { $(id).checked = q.get(id) === '1'; });
  }

  function escaped(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  function rowsHtml(lines, cell) {
    return lines.map(function (line) {
      return '<tr><' + cell + '>' + line.split(',').map(escaped).join('</' + cell + '><' + cell + '>') +
             '</' + cell + '></tr>';
    }).join('');
  }

  // The rows a change shows at once, about a screenful; the rest follow in
  // pieces after the first frame, so a change is drawn without waiting for
  // the whole year's layout. data-complete says when every row is in.
  var firstRows = 60;
  var pieceRows = 400;
  var tables = 0;

  function drawTable(text) {
    var lines = text.split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    var table = $('table');
    var drawing = ++tables;
    table.dataset.complete = 'false';
    table.innerHTML = '<thead>' + rowsHtml(lines.slice(0, 1), 'th') + '</thead><tbody>' +
                      rowsHtml(lines.slice(1, 1 + firstRows), 'td') + '</tbody>';
    var next = 1 + firstRows;
    var body = table.tBodies[0];
    function more() {
      if (drawing !== tables) return;
      if (next >= lines.length) {
        table.dataset.complete = 'true';
        return;
      }
      body.insertAdjacentHTML('beforeend', rowsHtml(lines.slice(next, next + pieceRows), 'td'));
      next += pieceRows;
      setTimeout(more, 0);
    }
    if (next >= lines.length) table.dataset.complete = 'true';
    else requestAnimationFrame(function () { setTimeout(more, 0); });
  }

  // The days of the first latitude as columns of numbers, by name, and of
  // their text as written (text.ra, ...), which the pointer shows.
  function columnsOf(text) {
    var lines = text.split('\n');
    var names = lines[0].split(',');
    var columns = { text: {}, names: names };
    names.forEach(function (n) { columns[n] = []; columns.text[n] = []; });
    for (var i = 1; i < lines.length; i++) {
      if (lines[i] === '') continue;
      var cells = lines[i].split(',');
      names.forEach(function (n, j) {
        columns[n].push(n === 'date' ? cells[j] : Number(cells[j]));
        columns.text[n].push(cells[j]);
      });
    }
    return columns;
  }

  var plotted = null;
  var frame = { left: 56, right: 584, top: 16, bottom: 276 };

  function niceStep(range) {
    var raw = range / 5;
    var power = Math.pow(10, Math.floor(Math.log10(raw)));
    var steps = [1, 2, 2.5, 5, 10];
    for (var i = 0; i < steps.length; i++) if (steps[i] * power >= raw) return steps[i] * power;
    return 10 * power;
  }

  // The plot is as wide as it is shown, down to 320 units, so that its text
  // keeps its size on a narrow screen.
  function drawPlot(columns, units) {
    var width = Math.max(320, Math.min(640, Math.round($('plot').clientWidth) || 640));
    var narrow = width < 480;
    frame.right = width - 44;
    frame.left = 48;
    $('plot').setAttribute('viewBox', '0 0 ' + width + ' 320');
    var ra = columns.ra;
    var n = columns.h;
    var days = ra.length;
    var raMax = 0;
    ra.forEach(function (v) { if (v > raMax) raMax = v; });
    var raStep = niceStep(raMax || 1);
    raMax = Math.ceil((raMax || 1) / raStep) * raStep;
    var x = function (i) { return frame.left + (days < 2 ? 0 : i * (frame.right - frame.left) / (days - 1)); };
    var yRa = function (v) { return frame.bottom - v / raMax * (frame.bottom - frame.top); };
    var yN = function (v) { return frame.bottom - v / 24 * (frame.bottom - frame.top); };
    var parts = [];
    for (var t = 0; t <= raMax + 1e-9; t += raStep) {
      var yy = yRa(t).toFixed(1);
      parts.push('<line class="grid" x1="' + frame.left + '" x2="' + frame.right + '" y1="' + yy + '" y2="' + yy + '"/>');
      parts.push('<text x="' + (frame.left - 6) + '" y="' + yy + '" text-anchor="end" dominant-baseline="middle">' +
                 Number(t.toPrecision(6)) + '</text>');
    }
    for (var h = 0; h <= 24; h += 6) {
      parts.push('<text x="' + (frame.right + 6) + '" y="' + yN(h).toFixed(1) + '" dominant-baseline="middle">' + h + '</text>');
    }
    var ticks = narrow ? [0, Math.round((days - 1) / 2), days - 1]
                       : [0, Math.round((days - 1) / 4), Math.round((days - 1) / 2), Math.round(3 * (days - 1) / 4), days - 1];
    ticks.forEach(function (i) {
      var label = columns.date ? columns.date[i] : String(columns.doy[i]);
      var anchor = i === 0 ? 'start' : i === days - 1 ? 'end' : 'middle';
      parts.push('<text x="' + x(i).toFixed(1) + '" y="' + (frame.bottom + 16) + '" text-anchor="' + anchor + '">' +
                 label + '</text>');
    });
    parts.push('<line class="axis" x1="' + frame.left + '" x2="' + frame.left + '" y1="' + frame.top + '" y2="' + frame.bottom + '"/>');
    parts.push('<line class="axis" x1="' + frame.right + '" x2="' + frame.right + '" y1="' + frame.top + '" y2="' + frame.bottom + '"/>');
    parts.push('<line class="axis" x1="' + frame.left + '" x2="' + frame.right + '" y1="' + frame.bottom + '" y2="' + frame.bottom + '"/>');
    parts.push('<text x="' + ((frame.left + frame.right) / 2) + '" y="' + (frame.bottom + 36) + '" text-anchor="middle">' +
               (columns.date ? 'date' : 'day of the year') + '</text>');
    parts.push('<text class="ra-label" transform="translate(14 ' + ((frame.top + frame.bottom) / 2) +
               ') rotate(-90)" text-anchor="middle">Ra (' + unitNames[units] + ')</text>');
    parts.push('<text class="n-label" transform="translate(' + (width - 10) + ' ' + ((frame.top + frame.bottom) / 2) +
               ') rotate(90)" text-anchor="middle">N (h)</text>');
    // A line per series, broken where a value is not a number.
    [['ra', ra, yRa], ['n', n, yN]].forEach(function (s) {
      var points = [];
      var flush = function () {
        if (points.length) parts.push('<polyline class="' + s[0] + '" points="' + points.join(' ') + '"/>');
        points = [];
      };
      s[1].forEach(function (v, i) {
        if (isFinite(v)) points.push(x(i).toFixed(2) + ',' + s[2](v).toFixed(2));
        else flush();
      });
      flush();
    });
    parts.push('<line class="pointer" visibility="hidden" y1="' + frame.top + '" y2="' + frame.bottom + '"/>');
    $('plot').innerHTML = parts.join('');
    plotted = { columns: columns, units: units, days: days, x: x, at: -1 };
    $('plot-value').textContent = '';
  }

  // A weather file's ET columns by row, on one axis in mm over the row's
  // period, a line each (broken at an empty field), with the rows' times
  // below.
  var etColumns = /^(et0_|et_|etos$|etrs$)/;

  function drawEtPlot(columns) {
    var width = Math.max(320, Math.min(640, Math.round($('plot').clientWidth) || 640));
    var narrow = width < 480;
    frame.right = width - 16;
    frame.left = 48;
    $('plot').setAttribute('viewBox', '0 0 ' + width + ' 320');
    var names = columns.names.filter(function (n) { return etColumns.test(n); });
    var when = columns.names.indexOf('date') >= 0 ? 'date' : columns.names.indexOf('time') >= 0 ? 'time' : null;
    var rows = columns.text[columns.names[0]].length;
    var values = names.map(function (n) {
      return columns.text[n].map(function (t) { return t === '' ? NaN : Number(t); });
    });
    var low = 0;
    var high = 0;
    values.forEach(function (v) {
      v.forEach(function (e) { if (isFinite(e)) { low = Math.min(low, e); high = Math.max(high, e); } });
    });
    var step = niceStep(high - low || 1);
    low = Math.floor(low / step) * step;
    high = Math.max(low + step, Math.ceil(high / step) * step);
    var x = function (i) { return frame.left + (rows < 2 ? 0 : i * (frame.right - frame.left) / (rows - 1)); };
    var y = function (v) { return frame.bottom - (v - low) / (high - low) * (frame.bottom - frame.top); };
    var parts = [];
    for (var t = low; t <= high + step * 1e-9; t += step) {
      var yy = y(t).toFixed(1);
      parts.push('<line class="grid" x1="' + frame.left + '" x2="' + frame.right + '" y1="' + yy + '" y2="' + yy + '"/>');
      parts.push('<text x="' + (frame.left - 6) + '" y="' + yy + '" text-anchor="end" dominant-baseline="middle">' +
                 Number(t.toPrecision(6)) + '</text>');
    }
    var ticks = rows < 2 ? [0] : narrow ? [0, rows - 1] : [0, Math.round((rows - 1) / 2), rows - 1];
    ticks.forEach(function (i) {
      if (rows === 0) return;
      var label = when ? columns.text[when][i] : 'row ' + (i + 1);
      var anchor = i === 0 ? 'start' : i === rows - 1 ? 'end' : 'middle';
      parts.push('<text x="' + x(i).toFixed(1) + '" y="' + (frame.bottom + 16) + '" text-anchor="' + anchor + '">' +
                 escaped(label) + '</text>');
    });
    parts.push('<line class="axis" x1="' + frame.left + '" x2="' + frame.left + '" y1="' + frame.top + '" y2="' + frame.bottom + '"/>');
    parts.push('<line class="axis" x1="' + frame.left + '" x2="' + frame.right + '" y1="' + frame.bottom + '" y2="' + frame.bottom + '"/>');
    parts.push('<text x="' + ((frame.left + frame.right) / 2) + '" y="' + (frame.bottom + 36) + '" text-anchor="middle">' +
               (when || 'row') + '</text>');
    parts.push('<text class="et-label" transform="translate(14 ' + ((frame.top + frame.bottom) / 2) +
               ') rotate(-90)" text-anchor="middle">ET (mm per ' + (when === 'time' ? 'period' : 'day') + ')</text>');
    names.forEach(function (name, k) {
      var points = [];
      var flush = function () {
        if (points.length) {
          parts.push('<polyline class="et et-' + k + '" data-column="' + name + '" points="' + points.join(' ') + '"/>');
        }
        points = [];
      };
      values[k].forEach(function (v, i) {
        if (isFinite(v)) points.push(x(i).toFixed(2) + ',' + y(v).toFixed(2));
        else flush();
      });
      flush();
      parts.push('<text class="et-' + k + '" x="' + (frame.left + 8) + '" y="' + (frame.top + 14 * (k + 1)) + '">' +
                 name + '</text>');
    });
    parts.push('<line class="pointer" visibility="hidden" y1="' + frame.top + '" y2="' + frame.bottom + '"/>');
    $('plot').innerHTML = parts.join('');
    plotted = { columns: columns, et: names, when: when, days: rows, x: x, at: -1 };
    $('plot-value').textContent = '';
  }

  function point(i) {
    if (!plotted || plotted.days === 0) return;
    i = Math.max(0, Math.min(plotted.days - 1, i));
    plotted.at = i;
    var c = plotted.columns;
    var line = $('plot').querySelector('.pointer');
    var xx = plotted.x(i).toFixed(2);
    line.setAttribute('x1', xx);
    line.setAttribute('x2', xx);
    line.setAttribute('visibility', 'visible');
    if (plotted.et) {
      $('plot-value').textContent = (plotted.when ? c.text[plotted.when][i] : 'row ' + (i + 1)) + ': ' +
          plotted.et.map(function (n) { return n + ' ' + (c.text[n][i] || 'none'); }).join(', ') + ' mm';
      return;
    }
    $('plot-value').textContent = (c.date ? c.date[i] + ' (day ' + c.doy[i] + ')' : 'day ' + c.doy[i]) +
        ': Ra ' + c.text.ra[i] + ' ' + unitNames[plotted.units] + ', N ' + c.text.h[i] + ' h';
  }

  var downloadUrl = null;
  var updates = 0;

  // Computes the form's table and plot; on an error the message goes beside
  // the latitude and what was drawn last stays.
  function update() {
    var started = performance.now();
    var current = ++updates;
    api.lastDrawMs = null;
    var options = formOptions();
    var query = viewQuery();
    history.replaceState(null, '', query ? '#' + query : location.pathname);
    $('permalink').href = '#' + query;
    var table = run(options, weather && weather.bytes);
    var failed = table.status !== 0 ? table : null;
    var days = null;
    if (!failed && !weather) {
      var daily = {};
      Object.keys(options).forEach(function (k) {
        if (hourFields.indexOf(k) < 0 && k !== 'hourly') daily[k] = options[k];
      });
      daily.latitudes = options.latitudes.slice(0, 1);
      days = options.hourly ? run(daily) : table;
      if (days.status !== 0) failed = days;
    }
    var quoted = function (a) { return /^[\w.:+=,\/-]+$/.test(a) ? a : "'" + a.replace(/'/g, "'\\''") + "'"; };
    $('command').textContent = ['vexlo-table'].concat(table.args.filter(function (a) {
      return a !== '--jobs=1';
    }).map(quoted)).join(' ') + (weather ? ' < ' + quoted(weather.name) : '');
    $('weather-note').textContent = weather && !failed ? table.stderr.replace(/\n$/, '') : '';
    if (failed) {
      $('error').textContent = failed.stderr.replace(/\n$/, '');
      $('latitude').setAttribute('aria-invalid', /latitude/.test(failed.stderr) ? 'true' : 'false');
      return;
    }
    $('error').textContent = '';
    $('latitude').setAttribute('aria-invalid', 'false');
    // The plot first: it reads its width, which after a new table would
    // lay the whole table out at once.
    if (weather) drawEtPlot(columnsOf(table.stdout));
    else drawPlot(columnsOf(days.stdout), options.units || 'MJ');
    drawTable(table.stdout);
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(new Blob([table.bytes], { type: 'text/csv' }));
    $('download-csv').href = downloadUrl;
    api.lastComputeMs = performance.now() - started;
    // Drawn once the frame with the change is painted: the timer set from
    // the frame's callback runs after that paint.
    requestAnimationFrame(function () {
      setTimeout(function () {
        if (current !== updates) return;
        api.lastDrawMs = performance.now() - started;
        $('timing').textContent = 'Computed in ' + api.lastComputeMs.toFixed(1) + ' ms, drawn in ' +
            api.lastDrawMs.toFixed(1) + ' ms.';
      }, 0);
    });
  }

  // The fields that count for what is shown: a weather file's station and
  // methods, or the year's options and, with hours, their fields.
  function hoursEnabled() {
    hourFields.forEach(function (id) { $(id).disabled = !weather && !$('hourly').checked; });
    weatherFields.forEach(function (id) { $(id).disabled = !weather; });
    yearFields.forEach(function (id) { $(id).disabled = !!weather; });
    $('plot-title').textContent = weather ? 'ET of ' + weather.name : 'Ra and N through the year';
    $('weather-name').textContent = weather ? weather.name + ', ' + weather.bytes.length + ' bytes' : 'none';
  }

  // A weather file given to the page, by the file field or a drop: its
  // table replaces the year's until it is closed.
  function takeWeather(file) {
    if (!file) return;
    file.arrayBuffer().then(function (buffer) {
      weather = { name: file.name, bytes: new Uint8Array(buffer) };
      hoursEnabled();
      update();
    });
  }

  function start() {
    readView();
    hoursEnabled();
    var form = $('options');
    var changed = function (e) {
      if (e.target.id === 'weather') return;
      hoursEnabled();
      update();
    };
    form.addEventListener('input', changed);
    form.addEventListener('change', changed);
    $('weather').addEventListener('change', function () { takeWeather($('weather').files[0]); });
    $('weather-close').addEventListener('click', function () {
      weather = null;
      $('weather').value = '';
      hoursEnabled();
      update();
    });
    var zone = $('weather-drop');
    ['dragenter', 'dragover'].forEach(function (kind) {
      zone.addEventListener(kind, function (e) {
        e.preventDefault();
        zone.classList.add('over');
      });
    });
    ['dragleave', 'drop'].forEach(function (kind) {
      zone.addEventListener(kind, function () { zone.classList.remove('over'); });
    });
    zone.addEventListener('drop', function (e) {
      e.preventDefault();
      takeWeather(e.dataTransfer.files[0]);
    });
    form.addEventListener('submit', function (e) { e.preventDefault(); update(); });
    window.addEventListener('hashchange', function () { readView(); hoursEnabled(); update(); });
    window.addEventListener('resize', function () {
      if (plotted && plotted.et) drawEtPlot(plotted.columns);
      else if (plotted) drawPlot(plotted.columns, plotted.units);
    });
    var svg = $('plot');
    svg.addEventListener('pointermove', function (e) {
      if (!plotted || plotted.days === 0) return;
      var m = svg.getScreenCTM();
      if (!m) return;
      var p = svg.createSVGPoint();
      p.x = e.clientX;
      p.y = e.clientY;
      var local = p.matrixTransform(m.inverse());
      point(Math.round((local.x - frame.left) / (frame.right - frame.left) * (plotted.days - 1)));
    });
    svg.addEventListener('keydown', function (e) {
      if (!plotted) return;
      var step = { ArrowLeft: -1, ArrowRight: 1, PageUp: -30, PageDown: 30 }[e.key];
      if (e.key === 'Home') point(0);
      else if (e.key === 'End') point(plotted.days - 1);
      else if (step) point(plotted.at < 0 ? 0 : plotted.at + step);
      else return;
      e.preventDefault();
    });
    update();
  }

  var api = {
    csv: csv,
    run: run,
    argumentsOf: argumentsOf,
    lastComputeMs: null,  // from the change to the table and plot in place
    lastDrawMs: null,  // from the change to the frame that shows them
    ready: null
  };
  window.vexlo = api;
  api.ready = createVexloModule({
    vexloWrite: function (fd, bytes) { (streams[fd] || (streams[fd] = [])).push(bytes); },
    vexloRead: function (fd, size) {
      var part = fd === 0 ? input.bytes.subarray(input.at, input.at + size) : new Uint8Array(0);
      input.at += part.length;
      return part;
    }
  }).then(function (module) {
    wasm = module;
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
    else start();
    document.documentElement.dataset.ready = 'true';
    return api;
  });
})();
