#!/usr/bin/env bash
# Checks the README's recipe that spreads a folder of photos over several
# machines with GNU parallel, each running tarnel-batch on its share, on
# this machine: once with -S : (the shares run locally) and once over two
# stand-in hosts reached through a stand-in for ssh, which runs a host's
# commands in a folder of its own, so that the recipe's transfers of the
# photos and of the results are exercised as well. The results must be
# those of one tarnel-batch run over the whole folder.
#
#   scripts/check-parallel-recipe.sh TARNEL_BATCH
#
# Exits 77 (skipped) without GNU parallel and rsync (scripts/install-deps.sh).
set -euo pipefail
batch=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v parallel >/dev/null || ! command -v rsync >/dev/null; then
    echo "check-parallel-recipe.sh: needs GNU parallel and rsync" >&2
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/photos"
ln -s "$batch" "$work/bin/tarnel-batch"
cp "$root"/bench/data/quant/*.png "$work/photos/"
export PATH="$work/bin:$PATH"

# "ssh [OPTIONS] HOST [--] COMMAND" runs COMMAND in $work/remote-HOST, with
# SHELL set as sshd sets it for a login (parallel's remote wrapper needs it,
# and CI may run without it).
cat >"$work/bin/stand-in-ssh" <<STANDIN
#!/usr/bin/env bash
while [[ \$# -gt 0 && \$1 == -* ]]; do case \$1 in -o | -p | -l | -i | -e) shift 2 ;; *) shift ;; esac; done
host=\$1
shift
[[ \${1-} == -- ]] && shift
export SHELL=/bin/bash
mkdir -p "$work/remote-\$host" && cd "$work/remote-\$host" && exec bash -c "\$*"
STANDIN
chmod +x "$work/bin/stand-in-ssh"

cd "$work"
steps=(--ext png resize=160x90 quantize=adaptive,16)
tarnel-batch --out-dir reference "${steps[@]}" -- photos/*.png

for logins in : alpha,beta; do
    rm -rf small
    # The recipe, with the README's hosts replaced by $logins.
    find photos -maxdepth 1 -name '*.png' -print0 |
        parallel -0 --ssh "$work/bin/stand-in-ssh" -S "$logins" -j1 -n 4 \
            --transferfile {} --return small-{#} --cleanup \
            tarnel-batch --out-dir small-{#} "${steps[@]}" -- {}
    mkdir small && mv small-*/* small/ && rmdir small-*
    diff -r reference small || {
        echo "check-parallel-recipe.sh: the results over -S $logins differ from one run" >&2
        exit 1
    }
done
for host in alpha beta; do
    [[ -d remote-$host ]] || {
        echo "check-parallel-recipe.sh: no share ran on the stand-in host $host" >&2
        exit 1
    }
done
echo "check-parallel-recipe.sh: $(ls reference | wc -l) results, the same locally and over two hosts"
