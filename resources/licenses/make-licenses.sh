#!/bin/sh
# Regenerates the licence texts compiled into the program.  The viewers show
# them as they stand, so they are shipped with CR LF line ends, byte for byte.
# Sources: the public licence texts of the Debian system (base-files and the
# Qwt package's copyright file).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
licenses=/usr/share/common-licenses
qwt_copyright=/usr/share/doc/libqwt-qt5-6/copyright

for f in "$licenses/LGPL-2.1" "$licenses/LGPL-3" "$qwt_copyright"; do
    [ -r "$f" ] || { echo "make-licenses.sh: cannot read $f" >&2; exit 1; }
done

crlf() {
    sed 's/$/\r/'
}

qt_notice() {
    # $1: licence version
    cat <<EOF
Qt Toolkit
==========

This program uses the Qt toolkit, which is licensed under the terms of the
GNU Lesser General Public License version $1 as published by the Free
Software Foundation.  The program links to the Qt libraries dynamically and
does not modify them; you may replace the Qt libraries used by the program
with another version that is compatible with it.  The source code of Qt is
available from its publishers under the same licence.

The full text of the GNU Lesser General Public License version $1 follows.

------------------------------------------------------------------------------

EOF
}

# The Qwt License 1.0: the block of the package's copyright file from its
# heading to the line that identifies the Qwt project.
qwt_license() {
    sed -n '/^ *Qwt License *$/,/qwt\.sf\.net/p' "$qwt_copyright"
    cat <<EOF

------------------------------------------------------------------------------

EOF
}

kiss_fft_license() {
    cat <<'EOF'
KISS FFT - BSD 3-Clause License

Copyright (c) 2003-2010, Mark Borgerding. All rights reserved.

Redistribution and use in source and binary forms, with or without
modification, are permitted provided that the following conditions are met:

    * Redistributions of source code must retain the above copyright notice,
      this list of conditions and the following disclaimer.
    * Redistributions in binary form must reproduce the above copyright
      notice, this list of conditions and the following disclaimer in the
      documentation and/or other materials provided with the distribution.
    * Neither the author nor the names of any contributors may be used to
      endorse or promote products derived from this software without
      specific prior written permission.

THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "AS IS"
AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE
IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE
ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT OWNER OR CONTRIBUTORS BE
LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, EXEMPLARY, OR
CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT LIMITED TO, PROCUREMENT OF
SUBSTITUTE GOODS OR SERVICES; LOSS OF USE, DATA, OR PROFITS; OR BUSINESS
INTERRUPTION) HOWEVER CAUSED AND ON ANY THEORY OF LIABILITY, WHETHER IN
CONTRACT, STRICT LIABILITY, OR TORT (INCLUDING NEGLIGENCE OR OTHERWISE)
ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN IF ADVISED OF THE
POSSIBILITY OF SUCH DAMAGE.
EOF
}

{ qt_notice 2.1; cat "$licenses/LGPL-2.1"; } | crlf >"$here/qt-lgpl-license.txt"
{ qt_notice 3; cat "$licenses/LGPL-3"; } | crlf >"$here/qt5-lgpl-license.txt"
{ qwt_license; cat "$licenses/LGPL-2.1"; } | crlf >"$here/qwt-lgpl-license.txt"
kiss_fft_license | crlf >"$here/kiss-fft-bsd-license.txt"
