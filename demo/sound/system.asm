; The system sound program: answers commands, plays the boot chime (a 1 kHz
; SSG tone for about 0.4 s) and, on request, parks the sound CPU in RAM so
; that the 68000 can switch the program ROM under it.
include "ports.inc"

PARK:       equ 0xF800          ; the parking loop is copied here
CHIME:      equ 0xFF00          ; non-zero while the chime should sound

            org 0x0000
            di
            jp start

            ds 0x0038-$, 0xFF   ; the maskable interrupt (mode 1)
            ei                  ; no timer is used here
            reti

            ds 0x0066-$, 0xFF   ; the NMI
nmi:        push af
            in a,(PORT_COMMAND)
            cp CMD_PREPARE_SWITCH
            jp z,park           ; answered from RAM, once parked
            out (PORT_REPLY),a
            cp CMD_BOOT_CHIME
            jr nz,nmi_done
            ld a,1
            ld (CHIME),a
nmi_done:   pop af
            retn

start:      ld sp,0xFFF0
            im 1
            xor a
            ld (CHIME),a
            call silence
            out (PORT_NMI_ON),a
idle:       ld a,(CHIME)
            or a
            jr z,idle
            ; SSG channel A: tone period 125 at 250 kHz / 2 = 1000 Hz
            ld de,0x007D
            call ssg
            ld de,0x0100
            call ssg
            ld de,0x073E        ; mixer: tone A only
            call ssg
            ld de,0x080C        ; volume A
            call ssg
            ld bc,0             ; 65,536 turns of 26 cycles: about 0.43 s
wait:       dec bc
            ld a,b
            or c
            jr nz,wait
            call silence
            xor a
            ld (CHIME),a
            jr idle

silence:    ld de,0x0800
            call ssg
            ld de,0x0900
            call ssg
            ld de,0x0A00
            call ssg
            ld de,0x073F
            ; fall through
ssg:        ld a,d              ; part-0 register D := E
            out (PORT_YM_ADDR0),a
            ld a,e
            out (PORT_YM_DATA0),a
            ret

; Copies the parking loop to RAM and runs it there. The loop answers the
; prepare command, then waits with NMIs off for the start command and jumps
; to address 0, where the newly selected program begins.
park:       ld hl,park_code
            ld de,PARK
            ld bc,park_end-park_code
            ldir
            jp PARK
park_code:  ld a,CMD_PREPARE_SWITCH
            out (PORT_REPLY),a
            out (PORT_NMI_OFF),a
park_wait:  in a,(PORT_COMMAND)
            cp CMD_START_GAME
            jr nz,park_wait
            out (PORT_REPLY),a
            jp 0x0000
park_end:
