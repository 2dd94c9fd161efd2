; A CPU-bound real-mode DOS program for timing DOSBox starts. Given the
; name of a file between double quotes in its command tail (as dboy.exe is
; given its ROM), it reads a 16-bit count of rounds from the file's first two
; bytes, runs that many rounds of 262,144 register-only instructions, and
; writes SPEED.OUT into the current directory: the BIOS timer ticks (18.2 a
; second of DOS time) the rounds took, in decimal, or ERR. SPEED.OUT appears
; whole, by a rename, only when the work is done.

bits 16

image_size equ 512                  ; the code section is padded to this

section header start=0
    db 'MZ'
    dw (64 + image_size) % 512       ; bytes in the last page
    dw (64 + image_size + 511) / 512 ; pages
    dw 0                            ; relocations
    dw 4                            ; header size in paragraphs
    dw 0x1000                       ; extra paragraphs needed: 64 KB for the stack
    dw 0xFFFF                       ; extra paragraphs wanted
    dw 0                            ; SS, relative to the image
    dw 0xFFFE                       ; SP
    dw 0                            ; checksum
    dw start                        ; IP
    dw 0                            ; CS, relative to the image
    dw 0x40                         ; relocation table
    dw 0                            ; overlay
    times 0x3C-($-$$) db 0
    dd 0                            ; no new header: a plain DOS program

section code start=64 vstart=0

start:
    mov [cs:psp_segment], es        ; ES holds the PSP at entry
    mov ax, cs
    mov ds, ax
    mov es, ax
    cld

    ; The name between the first two double quotes of the command tail.
    mov di, name
    push ds
    mov ds, [cs:psp_segment]
    mov si, 0x80
    lodsb
    xor ch, ch
    mov cl, al
.seek:
    jcxz .named
    lodsb
    dec cx
    cmp al, '"'
    jne .seek
.copy:
    jcxz .named
    lodsb
    dec cx
    cmp al, '"'
    je .named
    stosb
    jmp .copy
.named:
    pop ds
    mov byte [di], 0

    ; The count of rounds: the file's first two bytes.
    mov ax, 0x3D00
    mov dx, name
    int 0x21
    jc failed
    mov bx, ax
    mov ah, 0x3F
    mov cx, 2
    mov dx, rounds
    int 0x21
    pushf
    push ax
    mov ah, 0x3E
    int 0x21
    pop ax
    popf
    jc failed
    cmp ax, 2
    jne failed

    call ticks
    mov [started], ax
    mov si, [rounds]
    test si, si
    jz .done
.round:
    xor cx, cx                      ; 65,536 turns of 4 instructions
.turn:
    add ax, cx
    rol dx, 1
    xor dx, ax
    loop .turn
    dec si
    jnz .round
.done:
    call ticks
    sub ax, [started]

    ; In decimal, before the CR LF at digits_end.
    mov di, digits_end
    mov bx, 10
.digit:
    xor dx, dx
    div bx
    add dl, '0'
    dec di
    mov [di], dl
    test ax, ax
    jnz .digit
    mov dx, di
    mov cx, digits_end + 2
    sub cx, di
    jmp write

failed:
    mov dx, error_text
    mov cx, error_length

; Writes CX bytes at DX as SPEED.TMP, then renames it SPEED.OUT.
write:
    push cx
    push dx
    mov ah, 0x3C
    xor cx, cx
    mov dx, temporary_name
    int 0x21
    pop dx
    pop cx
    jc exit
    mov bx, ax
    mov ah, 0x40
    int 0x21
    mov ah, 0x3E
    int 0x21
    mov ah, 0x41                    ; an old SPEED.OUT would stop the rename
    mov dx, output_name
    int 0x21
    mov ah, 0x56
    mov dx, temporary_name
    mov di, output_name
    int 0x21
exit:
    mov ax, 0x4C00
    int 0x21

; The BIOS tick count's low word, in AX.
ticks:
    push ds
    mov ax, 0x40
    mov ds, ax
    mov ax, [0x6C]
    pop ds
    ret

psp_segment dw 0
rounds dw 0
started dw 0
temporary_name db 'SPEED.TMP', 0
output_name db 'SPEED.OUT', 0
error_text db 'ERR', 13, 10
error_length equ $ - error_text
digits times 6 db 0
digits_end db 13, 10
name times 130 db 0

    times image_size-($-$$) db 0
