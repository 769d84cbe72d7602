#!/usr/bin/env bash
# Every address the linker wrote into a DOS executable must lead where the relocation meant it
# to: inside the section of the symbol it names, and inside that symbol itself when the symbol
# has a size (one past its end allowed). A linker that resolves a symbol to the wrong place (as
# ld's flat-binary output does with a C++ inline variable whose copy in the object was dropped:
# it writes 0) fails here. Also, the image must be exactly the ELF file's sections at their load
# addresses, as objcopy writes them.
#   tests/dos_services/check_link.sh DOS_BUILD_DIR
# Reads the ELF files the link leaves beside each image (<image>.elf, linked with --emit-relocs).
set -euo pipefail
build="$1"
shopt -s nullglob
images=("$build"/*.EXE "$build"/*.COM)
[ ${#images[@]} -gt 0 ] || { echo "no executables in $build: build the DOS target first"; exit 1; }

for image in "${images[@]}"; do
  elf="$image.elf"
  [ -f "$elf" ] || { echo "no $elf: the image was not linked through an ELF file"; exit 1; }
  copy="$(mktemp)"
  objcopy -O binary "$elf" "$copy"
  if ! cmp -s "$copy" "$image"; then
    rm -f "$copy"
    echo "$image is not the sections of $elf"
    exit 1
  fi
  rm -f "$copy"
  perl -e '
    use strict; use warnings;
    my ($elf) = @ARGV;
    my (%section, %symbol);
    for (`readelf -SW "$elf"`) {
      # [Nr] Name Type Addr Off Size ES Flg Lk Inf Al
      next unless /^\s*\[\s*(\d+)\]\s+(\S+)\s+(\S+)\s+([0-9a-f]{8})\s+([0-9a-f]{6,})\s+([0-9a-f]{6,})\s+\S+\s+(\S*?)\s*(\d+)\s+(\d+)\s+\d+\s*$/;
      $section{$1} = { name => $2, type => $3, addr => hex $4, off => hex $5, size => hex $6,
                       info => $9 };
    }
    for (`readelf -sW "$elf"`) {
      # Num: Value Size Type Bind Vis Ndx Name
      next unless /^\s*(\d+):\s+([0-9a-f]{8})\s+(\d+)\s+(\S+)\s+\S+\s+\S+\s+(\S+)\s*(\S*)/;
      $symbol{$1} = { value => hex $2, size => $3, type => $4, ndx => $5, name => $6 };
    }
    open(my $file, "<:raw", $elf) or die "$elf: $!";
    local $/; my $bytes = <$file>; close $file;
    my ($checked, $failed) = (0, 0);
    for my $rel (grep { $section{$_}{type} eq "REL" } sort { $a <=> $b } keys %section) {
      my $target = $section{$section{$rel}{info}};
      my $entries = $section{$rel}{size} / 8;
      for my $i (0 .. $entries - 1) {
        my ($offset, $info) = unpack("V V", substr($bytes, $section{$rel}{off} + 8 * $i, 8));
        my ($type, $index) = ($info & 0xFF, $info >> 8);
        my $sym = $symbol{$index} or die "relocation against unknown symbol $index";
        next if $sym->{ndx} eq "ABS";  # values the linker script computes
        die "relocation against undefined $sym->{name}" if $sym->{ndx} eq "UND";
        my $home = $section{$sym->{ndx}};
        my $at = $target->{off} + $offset - $target->{addr};
        my ($width, $relative) =
            $type == 1 ? (4, 0) : $type == 2 ? (4, 1) : $type == 20 ? (2, 0) : $type == 21 ? (2, 1)
                       : die sprintf("relocation type %d at %s:%04x", $type, $target->{name}, $offset);
        my $value = $width == 4 ? unpack("V", substr($bytes, $at, 4))
                                : unpack("v", substr($bytes, $at, 2));
        # A relative field counts from the end of itself (the end of the instruction, for the
        # jumps and calls that use them).
        my $lands = $relative ? ($value + $offset + $width) % (1 << (8 * $width)) : $value;
        my ($from, $to) = ($home->{addr}, $home->{addr} + $home->{size});
        ($from, $to) = ($sym->{value}, $sym->{value} + $sym->{size})
            if $sym->{size} > 0 && $sym->{type} ne "SECTION";
        $checked++;
        next if $lands >= $from && $lands <= $to;
        $failed++;
        printf "%s: %s:%04x leads to %04x, outside %s (%04x to %04x)\n", $elf, $target->{name},
               $offset, $lands, $sym->{name} || $home->{name}, $from, $to;
      }
    }
    die "$elf: no relocations kept (linked without --emit-relocs?)\n" if $checked == 0;
    exit($failed ? 1 : 0);
  ' "$elf"
done
echo "link: every relocation of ${#images[@]} executables leads inside its symbol"
