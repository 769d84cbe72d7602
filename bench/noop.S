# The least a program can be: the process start and end the kernel does for any program, and
# nothing else. No C library, no stack use: `_start` makes the exit system call with status 0.
	.globl	_start
	.text
_start:
	mov	$60, %eax	# exit (x86-64 system call 60)
	xor	%edi, %edi	# status 0
	syscall
	.section .note.GNU-stack,"",@progbits	# no executable stack
