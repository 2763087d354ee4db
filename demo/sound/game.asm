; The game's sound program.
;
; Commands arrive by NMI: the handler echoes each one in the reply latch and
; queues it. Everything that touches the chip runs in the timer interrupt:
; timer B ticks about 60 times a second; each tick takes the queued commands,
; steps the music and the sound effects, and clears the end-of-sample flags.
;
; Music: FM channel 1 plays the melody, FM channel 2 the bass, SSG channel A an
; echo with a decaying envelope, ADPCM-A channels 0-3 the drums. Songs live in
; the ROM's upper banks and are read through the 16 KB window at 0x8000; the
; note tables are read through the 8 KB window at 0xC000.
include "ports.inc"
include "samples.inc"

SONG_TITLE_BANK: equ 4          ; ROM 0x10000, 16 KB units
SONG_GAME_BANK:  equ 5          ; ROM 0x14000
TABLE_BANK:      equ 12         ; ROM 0x18000, 8 KB units
SONG_WINDOW:     equ 0x8000
FM_TABLE:        equ 0xC000     ; per note: block << 11 | F-number, high byte first
SSG_TABLE:       equ 0xC100     ; per note: SSG tone period, high byte first
TIMER_B:         equ 198        ; (256 - 198) * 1152 cycles: 59.9 ticks a second

QUEUE:      equ 0xF800          ; 16 queued commands
Q_HEAD:     equ 0xF810
Q_TAIL:     equ 0xF811
MUSIC_ON:   equ 0xF812
SONG_BANK:  equ 0xF813
TEMPO:      equ 0xF814
TICKS:      equ 0xF815
SONG_POS:   equ 0xF816          ; word
SFX_TIMER:  equ 0xF818
SFX_PERIOD: equ 0xF819          ; word
SFX_STEP:   equ 0xF81B          ; word
FLAGS_SEEN: equ 0xF81D

            org 0x0000
            di
            jp start

            ds 0x0038-$, 0xFF   ; the maskable interrupt (mode 1)
            jp tick

            ds 0x0066-$, 0xFF   ; the NMI
nmi:        push af
            push hl
            in a,(PORT_COMMAND)
            out (PORT_REPLY),a
            ld h,QUEUE>>8
            push af
            ld a,(Q_HEAD)
            ld l,a
            inc a
            and 15
            ld (Q_HEAD),a
            pop af
            ld (hl),a
            pop hl
            pop af
            retn

start:      ld sp,0xFFF0
            im 1
            ld hl,QUEUE         ; clear the variables
            ld de,QUEUE+1
            ld bc,0x3F
            ld (hl),0
            ldir
            call chip_init
            out (PORT_NMI_ON),a
            ei
idle:       halt
            jr idle

; ------------------------------------------------------------ chip access

ym0:        ld a,d              ; part-0 register D := E
            out (PORT_YM_ADDR0),a
            ld a,e
            out (PORT_YM_DATA0),a
            ret

ym1:        ld a,d              ; part-1 register D := E
            out (PORT_YM_ADDR1),a
            ld a,e
            out (PORT_YM_DATA1),a
            ret

; Writes a table of (register, value) pairs ended by 0xFF to part 0 (ym0)
; or part 1 (ym1_table).
ym0_table:  ld a,(hl)
            cp 0xFF
            ret z
            ld d,a
            inc hl
            ld e,(hl)
            inc hl
            call ym0
            jr ym0_table

ym1_table:  ld a,(hl)
            cp 0xFF
            ret z
            ld d,a
            inc hl
            ld e,(hl)
            inc hl
            call ym1
            jr ym1_table

chip_init:  ld hl,init0
            call ym0_table
            ld hl,init1
            call ym1_table
            ret

; Registers of part 0: SSG quiet, mixer with tones A and C; FM channels 1 (melody) and 2
; (bass), algorithm 4 (two modulator-carrier pairs); the ADPCM-B sample;
; timer B for the tempo with its flag enabled.
init0:      db 0x07,0x3A, 0x08,0x00, 0x09,0x00, 0x0A,0x00
            db 0x0B,0x00, 0x0C,0x18, 0x0D,0x00
            ; FM channel 1: slots op1 +0, op3 +4, op2 +8, op4 +12
            db 0xB1,0x34, 0xB5,0xC0
            db 0x31,0x02, 0x35,0x04, 0x39,0x01, 0x3D,0x01
            db 0x41,0x22, 0x45,0x2A, 0x49,0x0E, 0x4D,0x10
            db 0x51,0x1F, 0x55,0x1F, 0x59,0x1F, 0x5D,0x1F
            db 0x61,0x0A, 0x65,0x0C, 0x69,0x07, 0x6D,0x07
            db 0x71,0x03, 0x75,0x03, 0x79,0x02, 0x7D,0x02
            db 0x81,0x36, 0x85,0x36, 0x89,0x27, 0x8D,0x27
            ; FM channel 2: a rounder bass
            db 0xB2,0x3C, 0xB6,0xC0
            db 0x32,0x00, 0x36,0x01, 0x3A,0x00, 0x3E,0x01
            db 0x42,0x1C, 0x46,0x7F, 0x4A,0x0A, 0x4E,0x7F
            db 0x52,0x1F, 0x56,0x1F, 0x5A,0x1F, 0x5E,0x1F
            db 0x62,0x05, 0x66,0x05, 0x6A,0x05, 0x6E,0x05
            db 0x72,0x02, 0x76,0x02, 0x7A,0x02, 0x7E,0x02
            db 0x82,0x58, 0x86,0x58, 0x8A,0x58, 0x8E,0x58
            ; ADPCM-B: the start jingle at delta-N 0x5555 (18.5 kHz)
            db 0x10,0x21, 0x11,0xC0
            db 0x12,SMP_BELL_START&0xFF, 0x13,SMP_BELL_START>>8
            db 0x14,SMP_BELL_END&0xFF, 0x15,SMP_BELL_END>>8
            db 0x19,0x55, 0x1A,0x55, 0x1B,0xC0
            db 0x1C,0x00
            ; timer B: load, flag enable
            db 0x26,TIMER_B, 0x27,0x2A
            db 0xFF

; Registers of part 1: ADPCM-A total level and the six channels: 0 kick, 1 snare, 2 hat,
; 3 crash, 5 explosion.
init1:      db 0x01,0x34
            db 0x08,0xDF, 0x09,0xDA, 0x0A,0xD4, 0x0B,0xD6, 0x0D,0xDF
            db 0x10,SMP_KICK_START&0xFF, 0x18,SMP_KICK_START>>8
            db 0x20,SMP_KICK_END&0xFF, 0x28,SMP_KICK_END>>8
            db 0x11,SMP_SNARE_START&0xFF, 0x19,SMP_SNARE_START>>8
            db 0x21,SMP_SNARE_END&0xFF, 0x29,SMP_SNARE_END>>8
            db 0x12,SMP_HAT_START&0xFF, 0x1A,SMP_HAT_START>>8
            db 0x22,SMP_HAT_END&0xFF, 0x2A,SMP_HAT_END>>8
            db 0x13,SMP_CRASH_START&0xFF, 0x1B,SMP_CRASH_START>>8
            db 0x23,SMP_CRASH_END&0xFF, 0x2B,SMP_CRASH_END>>8
            db 0x15,SMP_BOOM_START&0xFF, 0x1D,SMP_BOOM_START>>8
            db 0x25,SMP_BOOM_END&0xFF, 0x2D,SMP_BOOM_END>>8
            db 0xFF

; ------------------------------------------------------------ the tick

tick:       push af
            push bc
            push de
            push hl
            ld de,0x272A        ; clear timer B's flag, keep it running
            call ym0
            call commands
            call music
            call effects
            in a,(6)            ; end-of-sample flags: note and clear them
            or a
            jr z,tick_done
            ld (FLAGS_SEEN),a
            ld e,a
            ld d,0x1C
            call ym0
            ld de,0x1C00
            call ym0
tick_done:  pop hl
            pop de
            pop bc
            pop af
            ei
            reti

commands:   ld a,(Q_TAIL)
            ld l,a
            ld a,(Q_HEAD)
            cp l
            ret z
            ld h,QUEUE>>8
            ld b,(hl)
            ld a,l
            inc a
            and 15
            ld (Q_TAIL),a
            ld a,b
            call command
            jr commands

command:    cp CMD_MUSIC_TITLE
            jr nz,not_title
            ld a,SONG_TITLE_BANK
            jp song_start
not_title:  cp CMD_MUSIC_GAME
            jr nz,not_game
            ld a,SONG_GAME_BANK
            jp song_start
not_game:   cp CMD_MUSIC_STOP
            jp z,song_stop
            cp CMD_SHOT
            jr nz,not_shot
            ld hl,0x0030
            ld de,0x0018
            jp sweep
not_shot:   cp CMD_COIN
            jr nz,not_coin
            ld hl,0x00C0
            ld de,0xFFE8
            jp sweep
not_coin:   cp CMD_BLAST
            jr nz,not_blast
            ld de,0x0020        ; key on ADPCM-A channel 5
            jp ym1
not_blast:  cp CMD_JINGLE
            ret nz
            ld de,0x1021        ; ADPCM-B: stop, then start
            call ym0
            ld de,0x10A0
            jp ym0

; ------------------------------------------------------------ music

song_start: ld (SONG_BANK),a
            in a,(PORT_WINDOW3)
            ld a,(SONG_WINDOW)  ; header: ticks per row
            ld (TEMPO),a
            ld a,1
            ld (TICKS),a
            ld (MUSIC_ON),a
            ld hl,SONG_WINDOW+2
            ld (SONG_POS),hl
            ret

song_stop:  xor a
            ld (MUSIC_ON),a
            ld de,0x2801        ; key off FM 1 and 2
            call ym0
            ld de,0x2802
            call ym0
            ld de,0x0800        ; SSG A quiet
            jp ym0

music:      ld a,(MUSIC_ON)
            or a
            ret z
            ld a,(TICKS)
            dec a
            ld (TICKS),a
            ret nz
            ld a,(TEMPO)
            ld (TICKS),a
            ld a,(SONG_BANK)
            in a,(PORT_WINDOW3)
            ld a,TABLE_BANK
            in a,(PORT_WINDOW2)
            ld hl,(SONG_POS)
            ld a,(hl)
            cp 0xFF             ; end of the song: back to its first row
            jr nz,row
            ld hl,SONG_WINDOW+2
row:        ld a,(hl)
            ld c,1
            call fm_note
            inc hl
            ld a,(hl)
            ld c,2
            call fm_note
            inc hl
            ld a,(hl)
            call ssg_note
            inc hl
            ld a,(hl)
            and 0x0F
            jr z,no_drums
            ld e,a              ; ADPCM-A key on, one bit per drum channel
            ld d,0x00
            call ym1
no_drums:   inc hl
            ld (SONG_POS),hl
            ret

; A = note (0 holds, 0x7F releases), C = FM channel 1 or 2.
fm_note:    or a
            ret z
            push hl
            ld b,a
            ld d,0x28           ; key off first
            ld e,c
            call ym0
            ld a,b
            cp 0x7F
            jr z,fm_done
            ld l,a              ; two bytes a note
            ld h,0
            add hl,hl
            ld de,FM_TABLE
            add hl,de
            ld a,0xA4           ; block and F-number high bits first
            add a,c
            ld d,a
            ld e,(hl)
            call ym0
            inc hl
            ld a,0xA0
            add a,c
            ld d,a
            ld e,(hl)
            call ym0
            ld a,0xF0
            or c
            ld e,a
            ld d,0x28
            call ym0
fm_done:    pop hl
            ret

; A = note for SSG channel A, retriggering its decay envelope.
ssg_note:   or a
            ret z
            push hl
            cp 0x7F
            jr nz,ssg_on
            ld de,0x0800
            call ym0
            pop hl
            ret
ssg_on:     ld l,a
            ld h,0
            add hl,hl
            ld de,SSG_TABLE
            add hl,de
            ld d,0x01
            ld e,(hl)
            call ym0
            inc hl
            ld d,0x00
            ld e,(hl)
            call ym0
            ld de,0x0810        ; volume from the envelope
            call ym0
            ld de,0x0D00        ; decay shape, restarted
            call ym0
            pop hl
            ret

; ------------------------------------------------------------ effects

; A falling or rising SSG channel C tone: HL = first period, DE = step a tick.
sweep:      ld (SFX_PERIOD),hl
            ld (SFX_STEP),de
            ld a,8
            ld (SFX_TIMER),a
            ld de,0x0A0D
            call ym0
            jr sweep_set

effects:    ld a,(SFX_TIMER)
            or a
            ret z
            dec a
            ld (SFX_TIMER),a
            jr z,sweep_end
            ld hl,(SFX_PERIOD)
            ld de,(SFX_STEP)
            add hl,de
            ld (SFX_PERIOD),hl
sweep_set:  ld hl,(SFX_PERIOD)
            ld d,0x04
            ld e,l
            call ym0
            ld d,0x05
            ld e,h
            jp ym0
sweep_end:  ld de,0x0A00
            jp ym0
