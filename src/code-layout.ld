/* Placed in front of .text, beside the start's functions (src/startup.order): the C library
   runs _init and every call into a shared library goes through the PLT, so left behind the code
   as usual they make one more 64 KB block of it resident at every start. */
SECTIONS {
  .init : { KEEP(*(SORT_NONE(.init))) }
  .fini : { KEEP(*(SORT_NONE(.fini))) }
  .plt : { *(.plt) *(.iplt) }
} INSERT BEFORE .text;
