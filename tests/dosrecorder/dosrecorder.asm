; Stands in for the DOS emulator dboy.exe in tests run through DOSBox. It
; writes, beside itself (its own path with .EXE turned into .REC), what it
; saw: its command tail, its own path, its current drive and directory, the
; text between the first two double quotes of the tail, whether it could
; open that file, and up to 32 of the file's first bytes:
;   TAIL=<tail>  SELF=<path>  CWD=<d:\dir>  ARG=<name>  OPEN=OK|ERR nn
;   HEAD=<bytes>   (each line ends in CR LF; HEAD only after OPEN=OK)
; An MZ executable, as the emulator is, so the launcher treats it as DOS.

bits 16

image_size equ 1024                 ; the code section is padded to this

section header start=0
    db 'MZ'
    dw (64 + image_size) % 512       ; bytes in the last page
    dw (64 + image_size + 511) / 512 ; pages
    dw 0                            ; relocations
    dw 4                            ; header size in paragraphs
    dw 0x1000                       ; extra paragraphs needed: 64 KB for the stack and the record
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
    mov ax, cs
    mov ds, ax
    mov [psp], es                   ; ES holds the PSP at entry
    mov es, ax
    cld
    mov di, record

    mov si, t_tail
    call puts
    push ds
    mov ds, [cs:psp]
    mov si, 0x80
    lodsb
    xor ch, ch
    mov cl, al
    rep movsb
    pop ds
    call crlf

    ; The program's own path follows the environment's final NUL and a count.
    mov si, t_self
    call puts
    push ds
    mov ds, [cs:psp]
    mov ds, [0x2C]
    xor si, si
.variable:
    cmp byte [si], 0
    je .variables_end
.skip:
    lodsb
    or al, al
    jnz .skip
    jmp .variable
.variables_end:
    add si, 3
    mov bx, di
.self:
    lodsb
    or al, al
    jz .self_end
    stosb
    jmp .self
.self_end:
    pop ds
    mov si, bx
    mov cx, di
    sub cx, bx
    push di
    mov di, recname
    rep movsb
    mov byte [di], 0
    mov byte [di-3], 'R'
    mov byte [di-2], 'E'
    mov byte [di-1], 'C'
    pop di
    call crlf

    mov si, t_cwd
    call puts
    mov ah, 0x19
    int 0x21
    add al, 'A'
    stosb
    mov al, ':'
    stosb
    mov al, '\'
    stosb
    mov si, di
    mov ah, 0x47
    xor dl, dl
    int 0x21
.cwd_end:
    cmp byte [di], 0
    je .cwd_done
    inc di
    jmp .cwd_end
.cwd_done:
    call crlf

    mov si, t_arg
    call puts
    mov bx, argname
    push ds
    mov ds, [cs:psp]
    mov cl, [0x80]
    xor ch, ch
    mov si, 0x81
.quote:
    jcxz .arg_done
    lodsb
    dec cx
    cmp al, '"'
    jne .quote
.arg:
    jcxz .arg_done
    lodsb
    dec cx
    cmp al, '"'
    je .arg_done
    stosb
    mov [es:bx], al
    inc bx
    jmp .arg
.arg_done:
    mov byte [es:bx], 0
    pop ds
    call crlf

    mov si, t_open
    call puts
    mov dx, argname
    mov ax, 0x3D00
    int 0x21
    jc .open_failed
    mov [handle], ax
    mov si, t_ok
    call puts
    call crlf
    mov si, t_head
    call puts
    mov bx, [handle]
    mov cx, 32
    mov dx, di
    mov ah, 0x3F
    int 0x21
    jc .close
    add di, ax
.close:
    mov bx, [handle]
    mov ah, 0x3E
    int 0x21
    jmp .write
.open_failed:
    push ax
    mov si, t_err
    call puts
    pop ax
    xor ah, ah
    mov bl, 10
    div bl
    add ax, '00'
    stosw
.write:
    call crlf

    mov ah, 0x3C
    xor cx, cx
    mov dx, recname
    int 0x21
    jc .exit
    mov bx, ax
    mov cx, di
    sub cx, record
    mov dx, record
    mov ah, 0x40
    int 0x21
    mov ah, 0x3E
    int 0x21
.exit:
    mov ax, 0x4C00
    int 0x21

; Copies the NUL-ended text at DS:SI to ES:DI.
puts:
    lodsb
    or al, al
    jz .done
    stosb
    jmp puts
.done:
    ret

crlf:
    mov ax, 0x0A0D
    stosw
    ret

t_tail db 'TAIL=', 0
t_self db 'SELF=', 0
t_cwd  db 'CWD=', 0
t_arg  db 'ARG=', 0
t_open db 'OPEN=', 0
t_ok   db 'OK', 0
t_err  db 'ERR ', 0
t_head db 'HEAD=', 0
psp    dw 0
handle dw 0
argname times 130 db 0
recname times 130 db 0
image_end:
    times image_size-($-$$) db 0

record equ image_size
