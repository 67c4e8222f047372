/*
 * Calls a function on a stack shifted by a chosen amount, in i386 assembly. ESP is rounded down to
 * 16 only after room for the arguments is taken, then lowered by the misalignment: with 4 it ends
 * in hex c at the call. Restoring ESP from EBP afterwards works whether or not the callee popped
 * its arguments.
 */
#include "misaligned_call.h"

// The second level lets __USER_LABEL_PREFIX__ expand before # turns it into a string; one level
// would quote the macro's name.
#define ORV_STR2(x) #x
#define ORV_STR(x) ORV_STR2(x)
#define ORV_SYMBOL(name) ORV_STR(__USER_LABEL_PREFIX__) #name

// i386, cdecl: fn at 8(%ebp), args at 12, count at 16, misalignment at 20.
asm(".text\n"
    ".globl " ORV_SYMBOL(callWithMisalignedStack) "\n" ORV_SYMBOL(callWithMisalignedStack) ":\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  movl 12(%ebp), %esi\n"
    "  movl 16(%ebp), %ecx\n"
    "  leal 0(,%ecx,4), %edi\n"
    "  subl %edi, %esp\n"
    "  andl $-16, %esp\n"
    "  subl 20(%ebp), %esp\n"
    "  xorl %edi, %edi\n"
    "1:\n"
    "  cmpl %ecx, %edi\n"
    "  jge 2f\n"
    "  movl (%esi,%edi,4), %edx\n"
    "  movl %edx, (%esp,%edi,4)\n"
    "  incl %edi\n"
    "  jmp 1b\n"
    "2:\n"
    "  movl 8(%ebp), %eax\n"
    "  call *%eax\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

// On entry ESP points at the return address that the call pushed, hence the 4.
asm(".globl " ORV_SYMBOL(stackPointerAtCall) "\n" ORV_SYMBOL(stackPointerAtCall) ":\n"
    "  leal 4(%esp), %eax\n"
    "  ret\n");
