/* The code that runs from exec to the first whole screen (the title), put
   together at the front of the program's code. The kernel maps code in
   blocks of up to 64 KiB around each page first touched: spread over the
   binary, these 170 kB touched 9 such blocks; together, 4 or 5 (as the
   randomised load address puts the blocks' edges).

   Added to the linker's own script (INSERT), so that anything not named
   here stays where it was. Names that match nothing (a file renamed, a
   curses built otherwise) only leave that code in its usual place. The list
   of curses' objects is what a run up to the title executes (valgrind
   --tool=callgrind --dump-instr=yes, bench/README.md); re-derive it the same
   way when the start changes. */
SECTIONS
{
  .text.first :
  {
    /* The entry point, the C runtime's start, the static initialisers and
       main. */
    *crt1.o(.text .text.*)
    *crtbegin*.o(.text .text.*)
    *libc_nonshared.a:(.text .text.*)
    *(.text.startup .text.startup.*)
    */dozovu.dir/app/main.cpp.o(.text .text.*)
    *libdozovu_app.a:options.cpp.o(.text .text.*)

    /* The terminal backend, the console and the run's wiring. */
    *libdozovu_terminal.a:(.text .text.*)
    *libdozovu_tty.a:(.text .text.*)
    *libdozovu_console.a:clock_service.cpp.o(.text .text.*)
    *libdozovu_console.a:glyphs.cpp.o(.text .text.*)
    *libdozovu_console.a:input_gate.cpp.o(.text .text.*)
    *libdozovu_console.a:key_decoder.cpp.o(.text .text.*)
    *libdozovu_console.a:terminal_fit.cpp.o(.text .text.*)
    *libdozovu_console.a:text_console.cpp.o(.text .text.*)
    *libdozovu_run.a:program.cpp.o(.text .text.*)
    *libdozovu_run.a:driver.cpp.o(.text .text.*)

    /* Of curses (linked statically): the terminal's description, setting
       up the screen, and drawing it. */
    *libtinfo.a:access.o(.text .text.*)
    *libtinfo.a:alloc_ttype.o(.text .text.*)
    *libtinfo.a:comp_captab.o(.text .text.*)
    *libtinfo.a:comp_hash.o(.text .text.*)
    *libtinfo.a:db_iterator.o(.text .text.*)
    *libtinfo.a:doalloc.o(.text .text.*)
    *libtinfo.a:entries.o(.text .text.*)
    *libtinfo.a:free_ttype.o(.text .text.*)
    *libtinfo.a:getenv_num.o(.text .text.*)
    *libtinfo.a:home_terminfo.o(.text .text.*)
    *libtinfo.a:lib_acs.o(.text .text.*)
    *libtinfo.a:lib_baudrate.o(.text .text.*)
    *libtinfo.a:lib_cur_term.o(.text .text.*)
    *libtinfo.a:lib_data.o(.text .text.*)
    *libtinfo.a:lib_options.o(.text .text.*)
    *libtinfo.a:lib_raw.o(.text .text.*)
    *libtinfo.a:lib_setup.o(.text .text.*)
    *libtinfo.a:lib_ti.o(.text .text.*)
    *libtinfo.a:lib_tparm.o(.text .text.*)
    *libtinfo.a:lib_tputs.o(.text .text.*)
    *libtinfo.a:lib_ttyflags.o(.text .text.*)
    *libtinfo.a:read_entry.o(.text .text.*)
    *libtinfo.a:strings.o(.text .text.*)
    *libncursesw.a:charable.o(.text .text.*)
    *libncursesw.a:lib_add_wch.o(.text .text.*)
    *libncursesw.a:lib_cchar.o(.text .text.*)
    *libncursesw.a:lib_color.o(.text .text.*)
    *libncursesw.a:lib_echo.o(.text .text.*)
    *libncursesw.a:lib_endwin.o(.text .text.*)
    *libncursesw.a:lib_erase.o(.text .text.*)
    *libncursesw.a:lib_leaveok.o(.text .text.*)
    *libncursesw.a:lib_move.o(.text .text.*)
    *libncursesw.a:lib_mvcur.o(.text .text.*)
    *libncursesw.a:lib_newterm.o(.text .text.*)
    *libncursesw.a:lib_newwin.o(.text .text.*)
    *libncursesw.a:lib_nl.o(.text .text.*)
    *libncursesw.a:lib_refresh.o(.text .text.*)
    *libncursesw.a:lib_set_term.o(.text .text.*)
    *libncursesw.a:lib_tstp.o(.text .text.*)
    *libncursesw.a:lib_vid_attr.o(.text .text.*)
    *libncursesw.a:lib_vidattr.o(.text .text.*)
    *libncursesw.a:lib_wacs.o(.text .text.*)
    *libncursesw.a:lib_window.o(.text .text.*)
    *libncursesw.a:new_pair.o(.text .text.*)
    *libncursesw.a:tty_update.o(.text .text.*)

    /* Of the C++ runtime (linked statically): new and delete. */
    *libstdc++.a:new_op.o(.text .text.*)
    *libstdc++.a:del_op.o(.text .text.*)
    *libstdc++.a:del_ops.o(.text .text.*)
  }
}
INSERT BEFORE .text;
