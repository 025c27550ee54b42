// Standard output and standard error of the command, handed to the page's
// Module.vexloWrite(fd, bytes) as they are written: the page keeps each
// run's bytes, and nothing goes to the console. Standard input comes from
// the page too.
mergeInto(LibraryManager.library, {
  fd_write: function (fd, iov, iovcnt, pnum) {
    var total = 0;
    for (var i = 0; i < iovcnt; i++) {
      var ptr = HEAPU32[(iov + i * 8) >> 2];
      var len = HEAPU32[(iov + i * 8 + 4) >> 2];
      Module['vexloWrite'](fd, HEAPU8.slice(ptr, ptr + len));
      total += len;
    }
    HEAPU32[pnum >> 2] = total;
    return 0;
  },
  // Standard input is what the page gives the run (a weather file's
  // bytes), read from Module.vexloRead(fd, size); empty, as from /dev/null,
  // when it gives none.
  fd_read: function (fd, iov, iovcnt, pnum) {
    var total = 0;
    for (var i = 0; i < iovcnt; i++) {
      var ptr = HEAPU32[(iov + i * 8) >> 2];
      var len = HEAPU32[(iov + i * 8 + 4) >> 2];
      var bytes = Module['vexloRead'](fd, len);
      HEAPU8.set(bytes, ptr);
      total += bytes.length;
      if (bytes.length < len) break;
    }
    HEAPU32[pnum >> 2] = total;
    return 0;
  },
  // Standard output is closed at the end of a table; the page runs again.
  fd_close: function (fd) {
    return 0;
  },
});
