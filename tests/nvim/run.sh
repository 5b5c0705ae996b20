#!/bin/sh
# Neovim's LSP client against the language server (lsp_client_test.lua).
# Skips (77) where Neovim is missing or too old to have vim.lsp.
program=$1
here=$(dirname "$0")
command -v nvim >/dev/null 2>&1 || { echo "nvim not installed: skipped"; exit 77; }
nvim --headless -u NONE -i NONE -c 'lua if not vim.lsp or not vim.diagnostic then os.exit(77) end os.exit(0)' \
  >/dev/null 2>&1 || { echo "this nvim has no vim.lsp: skipped"; exit 77; }
SB_PROGRAM=$program exec nvim --headless -u NONE -i NONE -c "luafile $here/lsp_client_test.lua"
